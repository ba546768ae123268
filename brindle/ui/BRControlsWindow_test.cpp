// A knob and a slider in a real window on an X display, driven with xdotool: the values answer
// the drag and the wheel, and the pixels on the display match the headless render of the same
// views. Needs a display (scripts/test starts Xvfb) and xdotool; skips without them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <cstdlib>
#include <string>
#include <thread>

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>

#include "brindle/ui/BRRotaryKnob.hpp"
#include "brindle/ui/BRSlider.hpp"
#include "brindle/ui/BRStylist.hpp"
#include "platform/coregraphics/CGCairoContext.hpp"
#include "platform/coregraphics/CGImage.hpp"
#include "platform/foundation/DispatchQueue.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/testing/UITestDriver.hpp"
#include "platform/uikit/UIApplicationMain.hpp"
#include "platform/uikit/UISDLWindow.hpp"
#include "platform/uikit/UIWindow.hpp"

namespace {
// Gives the native handles for an SDL window on X11 and nothing for another backend or window
// system. SDL reads the version field to learn which struct layout the caller was built with, so
// it must be filled in before the query.
std::optional<SDL_SysWMinfo> x11Info(UIWindow& window) {
    auto* sdl = dynamic_cast<UISDLBackend*>(&window.backend());
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!sdl || !SDL_GetWindowWMInfo(sdl->sdlWindow(), &info) || info.subsystem != SDL_SYSWM_X11) return {};
    return info;
}

// What the window's X drawable holds now, as an opaque image.
std::shared_ptr<CGImage> capture(UIWindow& window) {
    auto wm = x11Info(window);
    if (!wm) return nullptr;
    const SDL_SysWMinfo& info = *wm;
    XWindowAttributes attributes;
    XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes);
    XImage* x = XGetImage(info.info.x11.display, info.info.x11.window, 0, 0, unsigned(attributes.width),
                          unsigned(attributes.height), AllPlanes, ZPixmap);
    if (!x) return nullptr;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, x->width, x->height);
    auto* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    // XGetPixel hides the byte order and row padding of the X image. The top byte of an X pixel
    // may be zero, which ARGB32 would take as fully transparent, so it is forced on: 0x00336699
    // becomes 0xFF336699.
    for (int yy = 0; yy < x->height; ++yy)
        for (int xx = 0; xx < x->width; ++xx)
            *reinterpret_cast<std::uint32_t*>(data + yy * stride + xx * 4) =
                std::uint32_t(XGetPixel(x, xx, yy)) | 0xFF000000u;
    // cairo has to be told that its pixels were written directly before the surface is used again.
    cairo_surface_mark_dirty(s);
    XDestroyImage(x);
    auto image = std::make_shared<CGImage>(s);
    cairo_surface_destroy(s);
    return image;
}

// Filled in on the main thread and read by the test after the main loop has ended and the driving
// thread is joined, so it needs no lock. driven stays false unless both xdotool runs succeed.
struct Outcome {
    double knobStart = 0, sliderStart = 0;
    double knobAfterDrag = 0, sliderAfterDrag = 0;
    double knobEnd = 0, sliderEnd = 0;
    bool driven = false;
    bool saverOffWhenDisabled = false, saverOnWhenEnabled = false;
    std::shared_ptr<CGImage> shown, headless;
};

// Builds the controls at launch, then lets a second thread play the user while the main loop goes
// on handling events. The last block that thread queues takes both pictures and stops the loop.
// The Outcome is held by reference and must outlive the run.
class WindowDelegate : public UIApplicationDelegate {
public:
    explicit WindowDelegate(Outcome& outcome) : outcome_(outcome) {}
    std::shared_ptr<UIWindow> window() const override { return window_; }
    void setWindow(std::shared_ptr<UIWindow> w) override { window_ = std::move(w); }

    bool application(UIApplication& app, const NSUserInfo&) override {
        // The idle timer is the desktop's screen saver.
        app.setIdleTimerDisabled(true);
        outcome_.saverOffWhenDisabled = !SDL_IsScreenSaverEnabled();
        app.setIdleTimerDisabled(false);
        outcome_.saverOnWhenEnabled = SDL_IsScreenSaverEnabled();
        window_->setBackgroundColor(BRStylist::sharedInstance().bgColor());
        knob_ = std::make_shared<BRRotaryKnob>("Cutoff", 0.5, ClosedRange<double>{0, 1}, 1, "%0.2f", UIColor::red(),
                                               CGRect{20, 20, 200, 200}, [](double) {});
        slider_ = std::make_shared<BRSlider>("Mix", 0.2, ClosedRange<double>{0, 1}, 1, "%0.2f", UIColor::blue(),
                                             CGRect{20, 260, 300, 60}, [](double) {});
        window_->addSubview(knob_);
        window_->addSubview(slider_);
        // Stays empty when the window is not on X11; run() then fails without starting xdotool.
        if (auto wm = x11Info(*window_)) xWindow_ = std::to_string(wm->info.x11.window);
        outcome_.knobStart = knob_->value();
        outcome_.sliderStart = slider_->value();
        // Give up rather than hang if the display never answers.
        watchdog_ = RunLoop::main().schedule(DispatchClock::now() + 90, [] { RunLoop::main().stop(); });
        driver_ = std::thread([this] { drive(); });
        return true;
    }

    // The thread exists only if application() ran, hence the joinable() test; destroying a
    // std::thread that is still joinable would end the process. Cancelling the watchdog keeps it
    // from stopping a later run of the same main loop.
    void join() {
        if (driver_.joinable()) driver_.join();
        RunLoop::main().cancel(watchdog_);
    }

private:
    // Off the main thread: only xdotool runs here; every look at the views is queued to the main loop.
    void drive() {
        auto run = [&](const std::string& actions) {
            // The single quotes leave $W to the inner shell, which finds it in its environment, so
            // actions must not contain a single quote. A run cut off by timeout returns a non-zero
            // status and counts as failed.
            std::string cmd = "W=" + xWindow_ + " timeout 20 sh -c 'xdotool " + actions + "'";
            return !xWindow_.empty() && std::system(cmd.c_str()) == 0;
        };
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // let the window map
        // Queues f and polls until it has run, so what f captures by reference, and done itself,
        // stay valid. Calling it on the main thread would wait for ever, since that thread has to
        // run the block.
        auto onMain = [this](auto f) {
            std::atomic<bool> done{false};
            DispatchQueue::main().async([&] {
                f();
                done = true;
            });
            while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        };
        // The first drag follows an arc over the top of the knob, whose centre is (120, 120). The
        // second runs along the slider from x = 50 to x = 200. The sleeps give the main loop time
        // to handle each move.
        bool ok = run("mousemove --window $W 60 100 mousedown 1 sleep 0.05 "
                      "mousemove --window $W 90 70 sleep 0.05 mousemove --window $W 130 55 sleep 0.05 "
                      "mousemove --window $W 170 70 sleep 0.05 mouseup 1 sleep 0.05 "
                      "mousemove --window $W 50 280 mousedown 1 sleep 0.05 mousemove --window $W 120 280 sleep 0.05 "
                      "mousemove --window $W 200 282 sleep 0.05 mouseup 1 sleep 0.3");
        // Read between the two runs, so that the wheel's effect can be told from the drag's.
        onMain([&] {
            outcome_.knobAfterDrag = knob_->value();
            outcome_.sliderAfterDrag = slider_->value();
        });
        // Button 4 is the wheel turned up under X: one notch over the knob, then two over the
        // slider. Skipped if the drags failed.
        ok = ok && run("mousemove --window $W 120 120 click 4 sleep 0.05 mousemove --window $W 150 290 click 4 "
                       "click 4 sleep 0.5");
        onMain([&, ok] {
            outcome_.driven = ok;
            outcome_.knobEnd = knob_->value();
            outcome_.sliderEnd = slider_->value();
            window_->renderFrame();  // anything still pending is on the display too
            outcome_.shown = capture(*window_);
            // Draws the same views, still holding the values they had in the capture, into a
            // bitmap of the window's size in points.
            CGCairoContext headless(window_->bounds().size, 1);
            window_->drawHierarchy(headless);
            outcome_.headless = headless.makeImage();
            // Last, so that both pictures exist before UIApplicationMain returns.
            RunLoop::main().stop();
        });
    }

    Outcome& outcome_;
    std::shared_ptr<UIWindow> window_;
    std::shared_ptr<BRRotaryKnob> knob_;
    std::shared_ptr<BRSlider> slider_;
    std::string xWindow_;  // written before the driving thread starts
    std::thread driver_;
    DispatchWorkToken watchdog_;
};
}  // namespace

TEST(BRControlsWindow, DragAndWheelInARealWindowMatchTheHeadlessRender) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no X display (scripts/test starts Xvfb): the windowed test is skipped";
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
    // The window's background comes from the shared stylist, which another test in the process may
    // have changed.
    BRStylist::sharedInstance().resetForTesting();
    setenv("BRINDLE_UI_SCALE", "1", 1);

    Outcome outcome;
    auto delegate = std::make_shared<WindowDelegate>(outcome);
    // argv takes writable strings, so the name is an array and not a literal, and the list ends
    // with a null pointer.
    char name[] = "brindle-controls-window-test";
    char* argv[] = {name, nullptr};
    int status = UIApplicationMain(1, argv, delegate);
    delegate->join();
    // Removed before the skip below, so that later tests do not see it on either path.
    unsetenv("BRINDLE_UI_SCALE");
    if (status != 0) GTEST_SKIP() << "the display " << display << " did not open a window";

    EXPECT_TRUE(outcome.saverOffWhenDisabled);
    EXPECT_TRUE(outcome.saverOnWhenEnabled);
    // Fatal, since the later values mean nothing if no input arrived.
    ASSERT_TRUE(outcome.driven) << "xdotool did not drive the window";
    EXPECT_NE(outcome.knobAfterDrag, outcome.knobStart) << "the knob answers a drag";
    EXPECT_NE(outcome.sliderAfterDrag, outcome.sliderStart) << "the slider answers a drag";
    EXPECT_NEAR(outcome.knobEnd - outcome.knobAfterDrag, 0.01, 1e-9) << "one notch up moves 1 % of the range";
    // Two notches over a range of 0 to 1, so 2 × 0.01.
    EXPECT_NEAR(outcome.sliderEnd - outcome.sliderAfterDrag, 0.02, 1e-9);

    ASSERT_TRUE(outcome.shown) << "no pixels read back from the display";
    ASSERT_TRUE(outcome.headless);
    UIContentMeasure shown = measureContent(*outcome.shown), headless = measureContent(*outcome.headless);
    EXPECT_GT(headless.coverage, 0.02) << "the render shows the controls";
    // The two pictures are compared through their measures and with a tolerance, not pixel by
    // pixel.
    EXPECT_LT(shown.distance(headless), 0.005);
    EXPECT_NEAR(shown.extent.minX(), headless.extent.minX(), 1);
    EXPECT_NEAR(shown.extent.maxY(), headless.extent.maxY(), 1);
}
