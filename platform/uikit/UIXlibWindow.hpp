#pragma once
// A view tree inside another program's window, through Xlib: a child window of a given parent
// on an X connection of its own, painted with Cairo, and its X events turned into touches, wheel
// and text. What a plug-in's view uses inside a host, which owns the toolkit and the event loop.
// Decided here:
// - Frames are painted into an image in memory, as in UISDLWindow.hpp; the painted rectangles
//   are copied to the child through cairo-xlib.
// - The scale is BRINDLE_UI_SCALE when set, else 1.
// - Any size change of the child by the host resizes the view tree. The parent's size is the
//   host's business: hosts that embed resize the child to their allocation (a child that
//   followed its parent would shrink to whatever size the parent has before the host lays out).
// - Nothing waits: `dispatchPending` reads the events already queued. Button 1 is touch 0;
//   buttons 4 to 7 are the wheel, one per notch, positive away from the user and to the right;
//   key presses give text, the editing keys `pressKey` (the clipboard stays inside the process).
//   Unmapping cancels every touch in progress.
// - X errors on this connection (the host destroying the parent first, say) are caught around
//   each call that could raise one, never by the process-wide default handler, which would exit;
//   once the child is gone nothing more is drawn.
#include <memory>

#include "platform/uikit/UIWindowBackend.hpp"

typedef struct _XDisplay Display;
typedef union _XEvent XEvent;
class UIWindow;

class UIXlibBackend : public UIWindowBackend {
public:
    // Opens the display ($DISPLAY) and makes the child; null, with the reason logged, when there
    // is no display or no such parent.
    static std::unique_ptr<UIXlibBackend> open(unsigned long parent, CGSize points, CGFloat scale = 0);
    ~UIXlibBackend() override;

    CGFloat scale() const override { return scale_; }
    CGCairoContext& context() override { return *context_; }
    void present(const std::vector<CGRect>& rects) override;
    void resize(CGSize points) override;

    unsigned long xWindow() const { return window_; }
    // The child's size in pixels, as last configured.
    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }
    bool isAlive() const { return alive_; }
    // Hands every queued event to `window`. Main thread.
    void dispatchPending(UIWindow& window);

private:
    UIXlibBackend(Display* display, unsigned long parent, CGFloat scale);
    bool create(CGSize points);
    void handle(UIWindow& window, XEvent& event);
    CGPoint points(int x, int y) const { return {x / scale_, y / scale_}; }

    Display* display_;
    unsigned long parent_;
    unsigned long window_ = 0;
    CGFloat scale_;
    int width_ = 0, height_ = 0;
    bool alive_ = false;
    bool mouseDown_ = false;
    std::unique_ptr<CGCairoContext> context_;
    cairo_surface_t* surface_ = nullptr;
};
