/*
 * Shows a `UIWindow` inside a parent X window, over a display connection of its own. `open` makes
 * the child window, `present` copies painted rectangles from the in-memory context to it, and
 * `dispatchPending` turns queued X events into touches, wheel steps, keys, damage and resizes. X
 * works in pixels and the window in points, so values cross over through `scale_`. `alive_` tells
 * whether the X window exists, and requests on it depend on that flag.
 */
#include "platform/uikit/UIXlibWindow.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cairo-xlib.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "platform/foundation/OSLog.hpp"
#include "platform/uikit/UIWindow.hpp"
#include "platform/uikit/XErrorTrap.hpp"

namespace {
// Letters are editing keys only with Control; without it they are text.
std::optional<UIKey> editingKey(KeySym key, bool control) {
    switch (key) {
    case XK_BackSpace: return UIKey::backspace;
    case XK_Left: case XK_KP_Left: return UIKey::left;
    case XK_Right: case XK_KP_Right: return UIKey::right;
    case XK_Home: case XK_KP_Home: return UIKey::home;
    case XK_End: case XK_KP_End: return UIKey::end;
    case XK_Return: case XK_KP_Enter: return UIKey::enter;
    case XK_Escape: return UIKey::escape;
    case XK_Up: case XK_KP_Up: return UIKey::up;
    case XK_Down: case XK_KP_Down: return UIKey::down;
    default: break;
    }
    if (!control) return std::nullopt;
    // Both cases are listed because Shift or Caps Lock changes the keysym. An empty result leaves
    // the key to the text branch of `handle`.
    switch (key) {
    case XK_a: case XK_A: return UIKey::a;
    case XK_c: case XK_C: return UIKey::c;
    case XK_x: case XK_X: return UIKey::x;
    case XK_v: case XK_V: return UIKey::v;
    default: return std::nullopt;
    }
}
const os_log_t& uiLog() {
    static const os_log_t& log = os_log_create_lasting("Brindle", "UI");
    return log;
}

CGFloat chosenScale(CGFloat scale) {
    if (scale > 0) return scale;
    // Used only when the caller gives no positive scale. `atof` yields 0 for text that is no
    // number, so "1.5" gives 1.5, while "abc" and "-2" fall through to 1.
    if (const char* s = std::getenv("BRINDLE_UI_SCALE")) {
        const double v = std::atof(s);
        if (v > 0) return v;
    }
    return 1;
}
}  // namespace

std::unique_ptr<UIXlibBackend> UIXlibBackend::open(unsigned long parent, CGSize points, CGFloat scale) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        os_log_with_type(uiLog(), OSLogType::error, "Cannot open the X display for a view");
        return nullptr;
    }
    // The backend owns the connection from here, so when `create` fails, its destructor closes the
    // display.
    std::unique_ptr<UIXlibBackend> backend(new UIXlibBackend(display, parent, chosenScale(scale)));
    if (!backend->create(points)) return nullptr;
    return backend;
}

UIXlibBackend::UIXlibBackend(Display* display, unsigned long parent, CGFloat scale)
    : display_(display), parent_(parent), scale_(scale) {}

bool UIXlibBackend::create(CGSize points) {
    points = {std::max(points.width, 1.0), std::max(points.height, 1.0)};
    // Rounds to the nearest pixel, at least 1, as X refuses a window with a zero side: 100.5
    // points at scale 1.5 are 150.75, so 151 pixels.
    const int w = std::max(1, int(std::lround(points.width * scale_)));
    const int h = std::max(1, int(std::lround(points.height * scale_)));
    XWindowAttributes parent{};
    {
        // Xlib's default handler ends the process on a protocol error; under the trap, a parent
        // that is gone becomes an ordinary failure.
        XErrorTrap trap(display_);
        const Status known = XGetWindowAttributes(display_, parent_, &parent);
        if (trap.failed() || !known) {
            os_log_with_type(uiLog(), OSLogType::error, "The host's parent window does not exist");
            return false;
        }
        XSetWindowAttributes attributes{};
        attributes.background_pixel = BlackPixel(display_, DefaultScreen(display_));
        attributes.border_pixel = 0;
        // Decides which events reach `handle`: a new case there needs its mask here.
        // `StructureNotifyMask` brings the configure, unmap and destroy events.
        attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                                StructureNotifyMask;
        // Depth and visual come from the parent, which is why the Cairo surface below is made with
        // `parent.visual`.
        window_ = XCreateWindow(display_, parent_, 0, 0, unsigned(w), unsigned(h), 0, CopyFromParent, InputOutput,
                                CopyFromParent, CWBackPixel | CWBorderPixel | CWEventMask, &attributes);
        XMapWindow(display_, window_);
        if (trap.failed()) {
            os_log_with_type(uiLog(), OSLogType::error, "Cannot make a view window in the host's parent");
            return false;
        }
    }
    // Set only after creation has succeeded, since the destructor destroys the X window on the
    // strength of this flag.
    alive_ = true;
    // Stored before `resize`, which then finds the size unchanged and only makes the paint
    // context.
    width_ = w, height_ = h;
    surface_ = cairo_xlib_surface_create(display_, window_, parent.visual, w, h);
    resize(points);
    return true;
}

UIXlibBackend::~UIXlibBackend() {
    // Goes from user to used: the Cairo surface before the window it draws on, and the connection
    // last, because both need it.
    context_.reset();
    if (surface_) cairo_surface_destroy(surface_);
    // After a DestroyNotify the window is already gone, and destroying it again would be an X
    // error.
    if (alive_) {
        XErrorTrap trap(display_);
        XDestroyWindow(display_, window_);
    }
    XCloseDisplay(display_);
}

void UIXlibBackend::resize(CGSize points) {
    points = {std::max(points.width, 1.0), std::max(points.height, 1.0)};
    // Made anew even when the pixel size stays the same, so earlier pixels are lost and the window
    // must repaint in full.
    context_ = std::make_unique<CGCairoContext>(points, scale_);
    const int w = std::max(1, int(std::lround(points.width * scale_)));
    const int h = std::max(1, int(std::lround(points.height * scale_)));
    // A size that came from ConfigureNotify is already stored, so if it converts back to the same
    // pixels, no resize request is sent back to the server.
    if (!alive_ || (w == width_ && h == height_)) return;
    width_ = w, height_ = h;
    XErrorTrap trap(display_);
    XResizeWindow(display_, window_, unsigned(w), unsigned(h));
    // Cairo does not notice that an X window changes size; without this, drawing would stay
    // limited to the old size.
    cairo_xlib_surface_set_size(surface_, w, h);
}

void UIXlibBackend::present(const std::vector<CGRect>& rects) {
    if (!alive_ || rects.empty()) return;
    cairo_surface_t* image = context_->surface();
    // Finishes pending drawing on the image before its pixels are read as a source.
    cairo_surface_flush(image);
    XErrorTrap trap(display_);
    cairo_t* cr = cairo_create(surface_);
    // Replaces the window's pixels instead of blending over what was there.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, image, 0, 0);
    for (const auto& r : rects) {
        // Grows each rectangle to whole pixels, so no edge is only partly copied: 10 to 21 points
        // at scale 1.25 is 12.5 to 26.25, which becomes 12 to 27.
        const double x0 = std::floor(r.minX() * scale_), y0 = std::floor(r.minY() * scale_);
        const double x1 = std::ceil(r.maxX() * scale_), y1 = std::ceil(r.maxY() * scale_);
        cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
    }
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface_);
    if (trap.failed()) os_log_with_type(uiLog(), OSLogType::error, "Cannot paint the view window");
}

void UIXlibBackend::dispatchPending(UIWindow& window) {
    // `XNextEvent` blocks on an empty queue, so it is called only while events are waiting;
    // `XPending` also sends out buffered requests.
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        handle(window, event);
    }
}

void UIXlibBackend::handle(UIWindow& window, XEvent& e) {
    switch (e.type) {
    case Expose:
        if (e.xexpose.window == window_) {
            const CGPoint at = points(e.xexpose.x, e.xexpose.y);
            const CGPoint size = points(e.xexpose.width, e.xexpose.height);
            // Only marks the area; the pixels arrive with the next frame's `present`.
            window.addDamage({at.x, at.y, size.x, size.y});
        }
        break;
    case ConfigureNotify:
        if (e.xconfigure.window == window_) {
            // Moves, and the echo of a size set by `resize`, change nothing here.
            if (e.xconfigure.width == width_ && e.xconfigure.height == height_) break;
            // Must precede `setFrame`, which leads back into this backend's `resize`, where the
            // stored size is compared.
            width_ = e.xconfigure.width, height_ = e.xconfigure.height;
            cairo_xlib_surface_set_size(surface_, width_, height_);
            const CGPoint size = points(width_, height_);
            window.setFrame({0, 0, size.x, size.y});
            window.addDamage(window.bounds());
        }
        break;
    case UnmapNotify:
        if (e.xunmap.window == window_) {
            // The release may never arrive once the window is unmapped, so the touch ends here and
            // a late release is ignored.
            mouseDown_ = false;
            window.cancelAllTouches();
        }
        break;
    case DestroyNotify:
        if (e.xdestroywindow.window == window_) {
            // From here on, `present`, `resize` and the destructor leave the X window alone.
            alive_ = false;
            mouseDown_ = false;
            window.cancelAllTouches();
        }
        break;
    case ButtonPress:
    case ButtonRelease: {
        const CGPoint at = points(e.xbutton.x, e.xbutton.y);
        const unsigned button = e.xbutton.button;
        if (button == Button1) {
            if (e.type == ButtonPress) {
                mouseDown_ = true;
                window.touchDown(0, at);
            } else if (mouseDown_) {
                mouseDown_ = false;
                window.touchUp(0, at);
            }
        } else if (e.type == ButtonPress && button >= 4 && button <= 7) {
            const CGFloat dx = button == 6 ? -1 : button == 7 ? 1 : 0;
            const CGFloat dy = button == 4 ? 1 : button == 5 ? -1 : 0;
            window.scrollWheel(at, dx, dy);
        }
        break;
    }
    case MotionNotify:
        // Motion is also reported with no button down, and that is no touch.
        if (mouseDown_) window.touchMove(0, points(e.xmotion.x, e.xmotion.y));
        break;
    case KeyPress: {
        char text[32];
        KeySym key = 0;
        // One byte is held back for the terminator written at `text[n]`.
        const int n = XLookupString(&e.xkey, text, sizeof text - 1, &key, nullptr);
        const UIKeyModifiers modifiers{(e.xkey.state & ControlMask) != 0, (e.xkey.state & ShiftMask) != 0};
        // Tested before text, because keys such as Backspace and Enter also produce control
        // characters.
        if (const auto k = editingKey(key, modifiers.control)) {
            window.pressKey(*k, modifiers);
        } else if (n > 0 && static_cast<unsigned char>(text[0]) >= 0x20 && text[0] != 0x7f) {
            text[n] = 0;
            window.typeText(text);
        }
        break;
    }
    default: break;
    }
}
