/*
 * Feeds hand-built SDL events to a UISDLEventTranslator, and compares frames shown through a
 * UISDLBackend with those of a headless window. The two translator tests share a view that logs
 * each callback as a string, so one vector comparison checks kind, order and coordinates together.
 * The two backend tests share a view tree and a paint, change and resize sequence; they differ in
 * how they read the shown pixels back, from SDL's window surface or from the X server. A backend
 * test is skipped when its video driver cannot start, and replaces the SDL backend before it shuts
 * SDL's video down.
 */
#include "platform/uikit/UISDLWindow.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>

#include "platform/foundation/NSNotificationCenter.hpp"
#include "platform/testing/UITestDriver.hpp"
#include "platform/quartzcore/CALayer.hpp"
#include "platform/uikit/UIApplicationMain.hpp"
#include "platform/uikit/UILabel.hpp"
#include "platform/uikit/UIWindow.hpp"

namespace {
// Records what reaches the view, one string per callback: a callback that carries two touches
// gives one string with two points, not two strings.
class InputView : public UIView {
public:
    using UIView::UIView;
    std::vector<std::string> log;
    void note(const char* what, const UITouchSet& t) {
        std::string s = what;
        for (auto& touch : t) {
            // Converted to this view's own coordinates, in points; the casts below drop any
            // fraction.
            CGPoint p = touch->location(this);
            s += " (" + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)) + ")";
        }
        log.push_back(s);
    }
    void touchesBegan(const UITouchSet& t, UIEvent*) override { note("began", t); }
    void touchesMoved(const UITouchSet& t, UIEvent*) override { note("moved", t); }
    void touchesEnded(const UITouchSet& t, UIEvent*) override { note("ended", t); }
    void touchesCancelled(const UITouchSet& t, UIEvent*) override { note("cancelled", t); }
    void scrollWheel(CGFloat dx, CGFloat dy) override {
        log.push_back("wheel " + std::to_string(int(dx)) + " " + std::to_string(int(dy)));
    }
    // Lets becomeFirstResponder() succeed, which the text part of the first test asserts.
    bool canBecomeFirstResponder() const override { return true; }
    void insertText(const std::string& text) override { log.push_back("text " + text); }
    void deleteBackward() override { log.push_back("backspace"); }
};

// The id given to addWindow() and carried by every event built here; an event finds its UIWindow
// through it, so the translator tests need no real SDL window.
constexpr std::uint32_t kWindow = 7;

// `which` is the mouse button, while SDL's own field of that name holds the device, passed here as
// `mouse`. SDL puts SDL_TOUCH_MOUSEID there for mouse events it makes from touches. x and y are in
// pixels.
SDL_Event button(Uint32 type, int x, int y, Uint8 which = SDL_BUTTON_LEFT, Uint32 mouse = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = kWindow;
    e.button.button = which;
    e.button.which = mouse;
    e.button.x = x, e.button.y = y;
    return e;
}
SDL_Event motion(int x, int y, Uint32 mouse = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = kWindow;
    e.motion.which = mouse;
    e.motion.x = x, e.motion.y = y;
    return e;
}
// All fingers share one touch device, so the finger id alone tells them apart. x and y run from 0
// to 1: across a window 200 points wide, 0.25 is 50 points.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.windowID = kWindow;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x, e.tfinger.y = y;
    return e;
}
// A size change carries the new width and height in d1 and d2; the other window events used here
// leave them 0.
SDL_Event windowEvent(Uint8 what, int d1 = 0, int d2 = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = kWindow;
    e.window.event = what;
    e.window.data1 = d1, e.window.data2 = d2;
    return e;
}
}  // namespace

TEST(UISDLEventTranslator, MouseFingersWheelAndTextReachTheViewsInPoints) {
    UITestDriver driver({200, 100}, 2);  // pixels are twice the points
    auto view = std::make_shared<InputView>(CGRect{0, 0, 200, 100});
    // Two fingers are down at once below; by UIKit's default a view gets just the first of several
    // touches.
    view->setMultipleTouchEnabled(true);
    driver.show(view);
    UISDLEventTranslator t;
    t.addWindow(kWindow, driver.window());

    // The left button is one touch; other buttons and mouse events made from touches are not.
    t.handle(button(SDL_MOUSEBUTTONDOWN, 40, 20, SDL_BUTTON_RIGHT));
    t.handle(button(SDL_MOUSEBUTTONDOWN, 40, 20, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
    t.handle(motion(60, 20));  // no button down: only the pointer moves
    t.handle(button(SDL_MOUSEBUTTONDOWN, 40, 20));
    t.handle(motion(60, 30));
    t.handle(button(SDL_MOUSEBUTTONUP, 80, 40));
    // Pixels are halved: the press at (40,20) arrives as (20,10). The right button, the touch-made
    // press and the motion before the press leave no entry.
    EXPECT_EQ(view->log, (std::vector<std::string>{"began (20,10)", "moved (30,15)", "ended (40,20)"}));

    // Fingers: positions are fractions of the window; each is its own touch.
    view->log.clear();
    t.handle(finger(SDL_FINGERDOWN, 11, 0.25f, 0.5f));
    t.handle(finger(SDL_FINGERDOWN, 12, 0.75f, 0.5f));
    t.handle(finger(SDL_FINGERMOTION, 12, 0.5f, 0.5f));
    t.handle(finger(SDL_FINGERUP, 11, 0.25f, 0.5f));
    t.handle(finger(SDL_FINGERUP, 12, 0.5f, 0.5f));
    t.handle(finger(SDL_FINGERMOTION, 12, 0.1f, 0.1f));  // lifted: ignored
    EXPECT_EQ(view->log, (std::vector<std::string>{"began (50,50)", "began (150,50)", "moved (100,50)",
                                                   "ended (50,50)", "ended (100,50)"}));

    // The wheel at the pointer, natural scrolling undone; text to the first responder.
    view->log.clear();
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = kWindow;
    // Pixel (100,100) is point (50,50), inside the view.
    wheel.wheel.mouseX = 100, wheel.wheel.mouseY = 100;
    wheel.wheel.preciseY = 2;
    t.handle(wheel);
    // The struct is reused, so preciseY is still 2: flipped, the deltas 1 and 2 must arrive as -1
    // and -2.
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    wheel.wheel.preciseX = 1;
    t.handle(wheel);
    wheel.wheel.mouseX = 1000;  // outside the window: nobody hears it
    t.handle(wheel);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = kWindow;
    // The accented letter takes two bytes in UTF-8, so the text with its terminator is four bytes
    // and fits SDL's fixed 32-byte field.
    std::strcpy(text.text.text, "é1");
    t.handle(text);  // no first responder yet: dropped
    ASSERT_TRUE(view->becomeFirstResponder());
    t.handle(text);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.windowID = kWindow;
    key.key.keysym.sym = SDLK_BACKSPACE;
    t.handle(key);
    view->resignFirstResponder();
    EXPECT_EQ(view->log, (std::vector<std::string>{"wheel 0 2", "wheel -1 -2", "text é1", "backspace"}));

    // A resize from the desktop resizes the window in points.
    t.handle(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 300, 120));
    // 300 by 120 pixels at scale 2 are 150 by 60 points.
    EXPECT_EQ(driver.window()->bounds().size, (CGSize{150, 60}));
    // handle() reports quitting by returning false; a single window was registered, so closing it
    // closes the last.
    EXPECT_FALSE(t.handle(windowEvent(SDL_WINDOWEVENT_CLOSE))) << "the last window closed quits";
}

// An interrupted touch must be logged as cancelled, not ended, and the release that follows must
// add nothing. The test also checks that each change between foreground and background is
// announced once. Pixels and points agree here, so a press at (10,10) is logged as (10,10).
TEST(UISDLEventTranslator, LosingThePointerOrTheForegroundCancelsTouches) {
    UITestDriver driver({200, 100});
    auto view = std::make_shared<InputView>(CGRect{0, 0, 200, 100});
    driver.show(view);
    UISDLEventTranslator t;
    t.addWindow(kWindow, driver.window());
    UIApplicationSetActive(false);  // start from the background, whatever ran before
    std::vector<std::string> posted;
    // No name is given, so notifications of any name from the shared application are collected.
    // The lambda refers to the local `posted`, so the observer has to be removed before the test
    // returns.
    auto observer = NSNotificationCenter::defaultCenter().addObserver(
        std::nullopt, &UIApplication::shared(), [&](const NSNotification& n) { posted.push_back(n.name); });

    t.handle(windowEvent(SDL_WINDOWEVENT_SHOWN));
    t.handle(button(SDL_MOUSEBUTTONDOWN, 10, 10));
    t.handle(windowEvent(SDL_WINDOWEVENT_LEAVE));
    t.handle(motion(20, 10));  // the button is still held, but that touch is over
    t.handle(button(SDL_MOUSEBUTTONUP, 20, 10));
    t.handle(button(SDL_MOUSEBUTTONDOWN, 10, 10));
    t.handle(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
    EXPECT_EQ(UIApplication::shared().applicationState(), UIApplicationState::background);
    t.handle(windowEvent(SDL_WINDOWEVENT_HIDDEN));  // already away: nothing more
    t.handle(windowEvent(SDL_WINDOWEVENT_RESTORED));
    NSNotificationCenter::defaultCenter().removeObserver(observer);

    EXPECT_EQ(view->log, (std::vector<std::string>{"began (10,10)", "cancelled (10,10)", "began (10,10)",
                                                   "cancelled (10,10)"}));
    // Shown gives the first entry, minimized the second and restored the third; the hidden event
    // in between adds none.
    EXPECT_EQ(posted, (std::vector<std::string>{UIApplicationDidBecomeActiveNotification,
                                                UIApplicationWillResignActiveNotification,
                                                UIApplicationDidBecomeActiveNotification}));
    EXPECT_EQ(UIApplication::shared().applicationState(), UIApplicationState::active);
}

namespace {
// The same small tree for both windows: opaque and translucent fills, a rounded border with a
// shadow, text.
struct Tree {
    // Kept because changeAndResize() alters these two after the first frame; the other views are
    // reached just through the tree.
    std::shared_ptr<UIView> panel, badge;
    explicit Tree(UIWindow& window) {
        auto back = std::make_shared<UIView>(CGRect{0, 0, 60, 40});
        // The background follows the window's size, so the frame after the resize has newly
        // exposed area to fill.
        back->setAutoresizingMask(UIViewAutoresizing::flexibleWidth | UIViewAutoresizing::flexibleHeight);
        back->setBackgroundColor(UIColor(0.1, 0.2, 0.3, 1));
        panel = std::make_shared<UIView>(CGRect{4, 4, 30, 20});
        panel->setBackgroundColor(UIColor(0.9, 0.5, 0.1, 0.6));
        panel->layer()->setCornerRadius(5);
        panel->layer()->setBorderWidth(1.5);
        panel->layer()->setBorderColor(UIColor(1, 1, 1, 1).cgColor());
        panel->layer()->setShadowOpacity(0.7f);
        panel->layer()->setShadowRadius(2);
        auto label = std::make_shared<UILabel>(CGRect{6, 24, 50, 14});
        label->setText("Ag 42");
        label->setTextColor(UIColor(1, 1, 0.5, 1));
        badge = std::make_shared<UIView>(CGRect{44, 6, 10, 10});
        badge->setBackgroundColor(UIColor(0.2, 0.9, 0.4, 0.5));
        window.addSubview(back);
        back->addSubview(panel);
        back->addSubview(label);
        back->addSubview(badge);
    }
};

// Red, green and blue of every pixel shown (32-bit words, `pitch` bytes a row) against the
// headless image's: what the window shows is what the headless window painted.
void expectSamePixels(const void* shown, int w, int h, int pitch, CGCairoContext& painted) {
    cairo_surface_t* image = painted.surface();
    // Cairo may hold back drawing; it has to be flushed before the pixels are read directly.
    cairo_surface_flush(image);
    // A failed ASSERT leaves this helper, not the calling test. Equal sizes keep the loop below
    // inside both buffers.
    ASSERT_EQ(w, cairo_image_surface_get_width(image));
    ASSERT_EQ(h, cairo_image_surface_get_height(image));
    const auto* data = cairo_image_surface_get_data(image);
    int differing = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The pitch is in bytes and the index in 32-bit words: with a pitch of 480, pixel
            // (3,2) is word 2 * 480 / 4 + 3 = 243.
            const std::uint32_t a = static_cast<const std::uint32_t*>(shown)[y * pitch / 4 + x];
            const std::uint32_t b =
                reinterpret_cast<const std::uint32_t*>(data + y * cairo_image_surface_get_stride(image))[x];
            // The top byte is padding on one side and alpha on the other, so just the 24 colour
            // bits are compared. Adding the bool counts pixels, so a failure tells how many
            // differ.
            differing += (a & 0xffffff) != (b & 0xffffff);
        }
    EXPECT_EQ(differing, 0);
}
void expectSamePixels(SDL_Surface* shown, CGCairoContext& painted) {
    ASSERT_TRUE(shown);
    expectSamePixels(shown->pixels, shown->w, shown->h, shown->pitch, painted);
}

// The two windows painted, the changes made to both, then both resized.
template <class Check> void changeAndResize(UIWindow& shown, UIWindow& headless, Check check) {
    // Both windows get equal trees and, below, equal changes, so their frames can be compared
    // pixel for pixel.
    Tree a(shown), b(headless);
    const auto both = [&] {
        shown.renderFrame();
        headless.renderFrame();
    };
    both();
    // `check` takes the expected size in pixels: 60 by 40 points at scale 2 are 120 by 80. It runs
    // after each frame, while both windows hold the same state.
    check(120, 80);
    // Only the changed views are repainted.
    for (auto* t : {&a, &b}) {
        t->badge->setBackgroundColor(UIColor(0.8, 0.1, 0.9, 0.8));
        t->panel->setAlpha(0.5);
    }
    both();
    // front() needs a non-empty list. A first rectangle equal to the bounds would mean that two
    // small changes repainted the whole window.
    ASSERT_FALSE(shown.lastPaintedRects().empty());
    EXPECT_NE(shown.lastPaintedRects().front(), shown.bounds());
    check(120, 80);
    // A resize gives the window new pixels, which the next frame paints whole.
    shown.setFrame({0, 0, 80, 50});
    headless.setFrame({0, 0, 80, 50});
    both();
    check(160, 100);
}
}  // namespace

TEST(UISDLBackend, TheWindowShowsTheHeadlessPixelsThroughChangesAndResizes) {
    // SDL's own in-memory display: its window surface is XRGB8888, as an X11 window's is.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");  // the driver offers itself only when asked by name
    // Zero means success. The result is stored so that the hint is reset in either case and does
    // not carry over into later tests.
    const bool started = SDL_VideoInit("dummy") == 0;
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (!started) GTEST_SKIP() << "no dummy video driver: " << SDL_GetError();
    {
        // The enclosing block ends the lives of both windows before SDL_VideoQuit() runs.
        UITestDriver driver({60, 40}, 2);
        auto shown = std::make_shared<UIWindow>(CGRect{0, 0, 60, 40}, 2);
        auto sdl = UISDLBackend::open("test", {60, 40}, 2);
        ASSERT_TRUE(sdl);
        // Taken now because `sdl` is moved into the window on the next line and is null
        // afterwards.
        SDL_Window* sdlWindow = sdl->sdlWindow();
        shown->setBackend(std::move(sdl));
        changeAndResize(*shown, *driver.window(), [&](int w, int h) {
            // Fetched again for each frame, since SDL invalidates a window's surface when the
            // window is resized.
            SDL_Surface* surface = SDL_GetWindowSurface(sdlWindow);
            ASSERT_TRUE(surface);
            // SDL counts the bits in use: XRGB8888 uses 24 of the 32 it stores, and the comparison
            // reads 32-bit words.
            EXPECT_EQ(SDL_BITSPERPIXEL(surface->format->format), 24u);
            EXPECT_EQ(surface->w, w);
            EXPECT_EQ(surface->h, h);
            expectSamePixels(surface, driver.window()->backend().context());
        });
        // Replaces the SDL backend while SDL's video is still running; `sdlWindow` is not used
        // after this.
        shown->setBackend(std::make_unique<UIHeadlessBackend>(shown->bounds().size, 2));
    }
    SDL_VideoQuit();
}

TEST(UISDLBackend, AnX11WindowShowsTheHeadlessPixels) {
    // On the test display (scripts/test starts Xvfb), read back from the server.
    if (!std::getenv("DISPLAY") || SDL_VideoInit("x11") != 0) GTEST_SKIP() << "no X display";
    {
        UITestDriver driver({60, 40}, 2);
        auto shown = std::make_shared<UIWindow>(CGRect{0, 0, 60, 40}, 2);
        auto sdl = UISDLBackend::open("test", {60, 40}, 2);
        ASSERT_TRUE(sdl);
        SDL_Window* sdlWindow = sdl->sdlWindow();
        // The screen size decides the position: on a 1280 by 800 screen the window goes to
        // (1080,660), where its largest size, 160 by 100 pixels, still fits. XGetImage fails for a
        // part of a window that lies off the screen.
        SDL_Rect screen{};
        SDL_GetDisplayBounds(0, &screen);
        // Away from the corner other tests' windows open in.
        SDL_SetWindowPosition(sdlWindow, std::max(0, screen.w - 200), std::max(0, screen.h - 140));
        SDL_SysWMinfo info;
        // SDL reads this version to know the struct's layout, so it must be filled in before the
        // call.
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(sdlWindow, &info));
        shown->setBackend(std::move(sdl));
        changeAndResize(*shown, *driver.window(), [&](int w, int h) {
            shown->backend().context();  // waits until the server has the frame
            XImage* got = XGetImage(info.info.x11.display, info.info.x11.window, 0, 0, unsigned(w), unsigned(h),
                                    AllPlanes, ZPixmap);
            ASSERT_TRUE(got);
            // The comparison reads one 32-bit word per pixel, which a packed 24-bit image would
            // not match.
            ASSERT_EQ(got->bits_per_pixel, 32);
            expectSamePixels(got->data, got->width, got->height, got->bytes_per_line, driver.window()->backend().context());
            // The caller owns the image XGetImage returns, pixel data included. A failed assertion
            // inside expectSamePixels() leaves just that helper, so this line still runs.
            XDestroyImage(got);
        });
        shown->setBackend(std::make_unique<UIHeadlessBackend>(shown->bounds().size, 2));
    }
    SDL_VideoQuit();
}
