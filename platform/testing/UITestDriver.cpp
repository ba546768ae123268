/*
 * Plays the part of the user for a headless window: touches, wheel and text go straight to the
 * window, and the main run loop is then run so their effects are in place when the call returns.
 * Time moves only through `advance`, which the taps, drags, pumps and screenshots use as well.
 * `measureContent` reduces an image to a few numbers that two renders can be compared by.
 */
#include "platform/testing/UITestDriver.hpp"

#include <algorithm>
#include <cmath>

#include <cairo.h>

#include "platform/coregraphics/CGImage.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/uikit/UIDevice.hpp"
#include "platform/uikit/UIViewController.hpp"

// The extent is left out, so the same picture moved elsewhere can measure as distance 0.
double UIContentMeasure::distance(const UIContentMeasure& o) const {
    return std::max({std::fabs(coverage - o.coverage), std::fabs(meanRed - o.meanRed),
                     std::fabs(meanGreen - o.meanGreen), std::fabs(meanBlue - o.meanBlue)});
}

UIContentMeasure measureContent(const CGImage& image) {
    UIContentMeasure m;
    cairo_surface_t* s = image.surface();
    // Cairo wants pending drawing flushed before the pixels are read directly.
    cairo_surface_flush(s);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    // An empty image gives the default measure and avoids dividing by zero below.
    if (!data || w == 0 || h == 0) return m;
    auto px = [&](int x, int y) { return *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4); };
    std::uint32_t bg = px(0, 0);
    double count = 0, r = 0, g = 0, b = 0;
    // The box starts inside out, so the first differing pixel sets its four edges; `x1` staying at
    // -1 means none was found.
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint32_t p = px(x, y);
            r += (p >> 16 & 0xFF) / 255.0;
            g += (p >> 8 & 0xFF) / 255.0;
            b += (p & 0xFF) / 255.0;
            if (p != bg) {
                ++count;
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
        }
    double n = double(w) * h;
    m.coverage = count / n;
    m.meanRed = r / n, m.meanGreen = g / n, m.meanBlue = b / n;
    // The edges are inclusive, hence the + 1: differing pixels in columns 4 to 6 give x 4 and
    // width 3.
    if (x1 >= 0) m.extent = {double(x0), double(y0), double(x1 - x0 + 1), double(y1 - y0 + 1)};
    return m;
}

UITestDriver::UITestDriver(CGSize size, CGFloat scale) : clock_(1000) {
    savedIdiom_ = UIDevice::current().userInterfaceIdiom();
    UIDevice::current().setUserInterfaceIdiom(UIUserInterfaceIdiom::phone);
    // Work left ready by an earlier test runs before this window exists.
    RunLoop::main().runUntilIdle();
    window_ = std::make_shared<UIWindow>(CGRect{0, 0, size.width, size.height}, scale);
    window_->setBackgroundColor(UIColor::black());
    window_->makeKeyAndVisible();
}

UITestDriver::~UITestDriver() {
    if (auto root = window_->rootViewController())
        if (root->presentedViewController()) root->dismiss(false);
    window_->cancelAllTouches();
    // Gives the dismissal and cancelled touches a second of test time to finish while the window
    // and clock still exist.
    RunLoop::main().runFor(1);
    UIDevice::current().setUserInterfaceIdiom(savedIdiom_);
}

void UITestDriver::show(const std::shared_ptr<UIViewController>& root) {
    window_->setRootViewController(root);
    pump();
}

void UITestDriver::show(const std::shared_ptr<UIView>& view) {
    window_->addSubview(view);
    pump();
}

void UITestDriver::pump() {
    RunLoop::main().runUntilIdle();
    // One frame at 60 Hz, so a frame requested by the work just run is drawn.
    advance(1.0 / 60);
}

void UITestDriver::advance(double seconds) { RunLoop::main().runFor(seconds); }

void UITestDriver::down(CGPoint at, int id) {
    window_->touchDown(id, at);
    RunLoop::main().runUntilIdle();
}
void UITestDriver::move(CGPoint to, int id) {
    window_->touchMove(id, to);
    RunLoop::main().runUntilIdle();
}
void UITestDriver::up(CGPoint at, int id) {
    window_->touchUp(id, at);
    RunLoop::main().runUntilIdle();
}
void UITestDriver::tap(CGPoint at, int id) {
    down(at, id);
    // The touch is held for 0.05 s of test time, so down and up do not fall at the same instant.
    advance(0.05);
    up(at, id);
}

CGPoint UITestDriver::centre(const std::shared_ptr<UIView>& view) const {
    CGRect b = view->bounds();
    // A null target converts to window coordinates, which the touch calls expect.
    return view->convertTo(CGPoint{b.midX(), b.midY()}, nullptr);
}

void UITestDriver::tap(const std::shared_ptr<UIView>& view) { tap(centre(view)); }

void UITestDriver::drag(CGPoint from, CGPoint to, int steps, int id) {
    down(from, id);
    for (int i = 1; i <= steps; ++i) {
        // With 8 steps from x 0 to 80 the moves land at 10, 20 and so on to 80, one per frame; the
        // last is exactly `to`.
        double t = double(i) / steps;
        advance(1.0 / 60);
        move({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}, id);
    }
    up(to, id);
}

void UITestDriver::wheel(CGPoint at, CGFloat dx, CGFloat dy) {
    window_->scrollWheel(at, dx, dy);
    RunLoop::main().runUntilIdle();
}

void UITestDriver::type(const std::string& text) {
    window_->typeText(text);
    RunLoop::main().runUntilIdle();
}

namespace {
// The last controller shown over `c` or over any child it holds, following each presentation.
std::shared_ptr<UIViewController> frontmost(const std::shared_ptr<UIViewController>& c) {
    if (!c) return nullptr;
    // A presentation on `c` itself wins over those of its children, and is followed to the deepest
    // one.
    if (auto p = c->presentedViewController()) {
        auto deeper = frontmost(p);
        return deeper ? deeper : p;
    }
    // Children are searched in order and the first that leads to a presentation decides; null
    // means nothing is presented.
    for (const auto& child : c->children())
        if (auto p = frontmost(child)) return p;
    return nullptr;
}
}  // namespace

std::shared_ptr<UIViewController> UITestDriver::presented() const { return frontmost(window_->rootViewController()); }

std::shared_ptr<CGImage> UITestDriver::screenshot() {
    // Pumping first gets pending changes into the picture, and moves the clock by a frame.
    pump();
    return window_->snapshot();
}

bool UITestDriver::screenshot(const std::string& path) {
    pump();
    return window_->screenshot(path);
}
