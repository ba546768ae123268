#pragma once
// Catches the Xlib errors of the calls made while it lives (the handler is process-wide: main
// thread only); the handler before it comes back after.
#include <X11/Xlib.h>

class XErrorTrap {
public:
    explicit XErrorTrap(Display* display) : display_(display) {
        XSync(display_, False);
        caught() = 0;
        previous_ = XSetErrorHandler(&XErrorTrap::handler);
    }
    ~XErrorTrap() {
        XSync(display_, False);
        XSetErrorHandler(previous_);
    }
    bool failed() {
        XSync(display_, False);
        return caught() != 0;
    }

private:
    static int& caught() {
        static int code = 0;
        return code;
    }
    static int handler(Display*, XErrorEvent* e) {
        caught() = e->error_code;
        return 0;
    }
    Display* display_;
    int (*previous_)(Display*, XErrorEvent*) = nullptr;
};
