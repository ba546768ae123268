#pragma once
// A desktop window through SDL2: the window's pixels and the translation of its input into
// touches, wheel and text for the view tree.
// Decided here:
// - No GPU: frames are painted with Cairo straight into the window's pixels, and the window is
//   updated for the painted rectangles only. On X11 with a 32-bit RGB visual the pixels are an
//   image in shared memory on a connection of the backend's own, and a thread of its own sends
//   the update, so the main thread never waits for the X server (only the next frame waits, if
//   the server has not copied the image yet). Else they are SDL's window surface when it is
//   32-bit (A/X)RGB8888, else an image in memory whose painted rectangles are copied to the
//   surface. The Cairo surface over the pixels is remade when they change (on a resize).
// - The window is points × scale pixels; the scale is BRINDLE_UI_SCALE when set, else the
//   display's DPI / 96 rounded to a whole number, at least 1 (see UIScreen.hpp). The refresh
//   interval is the display mode's (60 Hz when it reports none).
// - Input, translated on the main thread: the left mouse button is touch 0 (other buttons are
//   ignored, and mouse events SDL makes from touches are dropped); each SDL finger is a touch of
//   its own, numbered from 1 in the order fingers come down; the wheel (SDL's precise amounts, one
//   per notch, positive away from the user and to the right, natural scrolling undone) goes to
//   the view under the pointer; text input to the first responder, the editing keys (Backspace,
//   arrows, Home/End, Ctrl+A/C/X/V) as `pressKey`.
// - The pointer leaving the window cancels every touch in progress; so does the window being
//   minimised or hidden, which also makes the application resign active. Restoring or showing it
//   makes the application active again (see UIApplicationMain.hpp).
// - Closing the last window quits: the translator reports it and the main loop returns.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include <SDL.h>

#include "platform/uikit/UIWindowBackend.hpp"

class UIWindow;

class UISDLBackend : public UIWindowBackend {
public:
    // Opens a window of `points` at `scale` (0: the display's); null, with the SDL error logged,
    // when there is no display. SDL's video must be initialised.
    static std::unique_ptr<UISDLBackend> open(const std::string& title, CGSize points, CGFloat scale = 0);
    ~UISDLBackend() override;

    // The scale a window opened now would get.
    static CGFloat displayScale();

    // Called, on whichever thread met it, when a connection to the X server is lost (the server
    // ended or reset, or the client was killed), after the loss is logged. While one is set the
    // loss does not end the process at once, so the program can stop and say why; unset, Xlib's
    // default ends it.
    using DisplayLost = void (*)();
    static void setDisplayLostHandler(DisplayLost handler);
    // Asks the server whether the window is still there (one round trip); a window gone, or a
    // connection closed without a word, counts as lost.
    void checkWindow();

    CGFloat scale() const override { return scale_; }
    double refreshInterval() const override;
    CGCairoContext& context() override {
        if (frameObserver_ && !painting_) {
            if (frameBegins_) frameBegins_();
            painting_ = true, paintBegan_ = std::chrono::steady_clock::now();
        }
        return target();
    }
    void present(const std::vector<CGRect>& rects) override;

    // For frame-time measurements: after each present, the rectangles shown, the seconds from the
    // frame's first use of the context to the present, and the seconds the present took. Unset,
    // it costs nothing.
    using FrameObserver = std::function<void(const std::vector<CGRect>& rects, double paint, double present)>;
    // `begins`, if given, runs as a frame's painting starts, before its clock does.
    void setFrameObserver(FrameObserver observer, std::function<void()> begins = {}) {
        frameObserver_ = std::move(observer), frameBegins_ = std::move(begins), painting_ = false;
    }
    void resize(CGSize points) override;

    // The smallest size the user may give the window, in pixels; 0 for none.
    void setMinimumPixelSize(CGSize pixels);

    SDL_Window* sdlWindow() const { return window_; }
    std::uint32_t windowID() const;

private:
    UISDLBackend(SDL_Window* window, CGFloat scale);
    // The context over the window surface's pixels, or over an image when they cannot be painted
    // directly; remade when SDL replaces the surface.
    CGCairoContext& target();
    bool updateWindow(const std::vector<CGRect>& rects);

    SDL_Window* window_;
    CGFloat scale_;
    CGSize points_;
    std::unique_ptr<CGCairoContext> context_;
    class X11Frame;
    std::unique_ptr<X11Frame> x11_;
    // The pixels the context paints on (none: an image of its own) and SDL's window surface when
    // they are its, as they were when the context was made.
    struct Painted {
        SDL_Surface* surface = nullptr;
        void* pixels = nullptr;
        int w = 0, h = 0, pitch = 0;
        bool operator==(const Painted&) const = default;
    } painted_;
    FrameObserver frameObserver_;
    std::function<void()> frameBegins_;
    bool painting_ = false;
    std::chrono::steady_clock::time_point paintBegan_;
};

// Turns SDL events into input for the windows it knows. Main thread only.
class UISDLEventTranslator {
public:
    void addWindow(std::uint32_t sdlWindowID, const std::shared_ptr<UIWindow>& window);
    void removeWindow(std::uint32_t sdlWindowID);
    // False once the event asks the program to quit (SDL_QUIT, or the last window closed).
    bool handle(const SDL_Event& event);

private:
    std::shared_ptr<UIWindow> windowFor(std::uint32_t id) const;
    CGPoint points(const UIWindow& w, double pixelX, double pixelY) const;
    void handleWindowEvent(const SDL_WindowEvent& e);
    void handleFinger(const SDL_TouchFingerEvent& e);

    std::map<std::uint32_t, std::weak_ptr<UIWindow>> windows_;
    std::map<std::pair<std::int64_t, std::int64_t>, int> fingers_;
    int nextFinger_ = 1;
    std::uint32_t pointerWindow_ = 0;
    CGPoint pointer_;
    bool mouseDown_ = false;
};
