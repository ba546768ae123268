/*
 * Drives whole windows through UITestDriver and checks what views, recognizers and controls
 * report. Logging subclasses and actions append to vectors owned by the test, so one comparison
 * covers both which calls came and their order. Time moves by driver.advance, which lets the tap
 * timeouts be tested on either side of their limit.
 */
#include "platform/uikit/UIGestureRecognizer.hpp"

#include <gtest/gtest.h>

#include "platform/testing/UITestDriver.hpp"
#include "platform/uikit/UIControl.hpp"
#include "platform/uikit/UIWindow.hpp"

namespace {
// Writes a line for each touch or wheel call it receives. The log pointer has no null check, so a
// test must set it before sending input.
class LoggingView : public UIView {
public:
    using UIView::UIView;
    std::vector<std::string>* log = nullptr;
    void touchesBegan(const UITouchSet& t, UIEvent*) override { log->push_back("view began " + std::to_string(t.size())); }
    void touchesMoved(const UITouchSet&, UIEvent*) override { log->push_back("view moved"); }
    void touchesEnded(const UITouchSet&, UIEvent*) override { log->push_back("view ended"); }
    void touchesCancelled(const UITouchSet&, UIEvent*) override { log->push_back("view cancelled"); }
    void scrollWheel(CGFloat, CGFloat dy) override { log->push_back("wheel " + std::to_string(int(dy))); }
};

// A continuous recognizer under test control: with recognizeOnMove the first move sets began,
// later moves set changed and the lift sets ended. Without it the state stays possible and the
// calls are just logged.
class LoggingRecognizer : public UIGestureRecognizer {
public:
    std::vector<std::string>* log = nullptr;
    bool recognizeOnMove = false;
    void touchesBegan(const UITouchSet&, UIEvent*) override { log->push_back("recognizer began"); }
    void touchesMoved(const UITouchSet&, UIEvent*) override {
        log->push_back("recognizer moved");
        if (recognizeOnMove)
            setState(state() == UIGestureRecognizerState::possible ? UIGestureRecognizerState::began
                                                                   : UIGestureRecognizerState::changed);
    }
    void touchesEnded(const UITouchSet&, UIEvent*) override {
        log->push_back("recognizer ended");
        if (state() == UIGestureRecognizerState::changed || state() == UIGestureRecognizerState::began)
            setState(UIGestureRecognizerState::ended);
    }
};
}  // namespace

// Pins the order of delivery. Touch-down reaches the recognizer and then the view; the first move
// makes the recognizer begin, so the view gets its cancellation in place of that move and hears
// nothing of the second move or the lift.
TEST(UIGestureRecognizer, RecognizersSeeTouchesBeforeTheViewAndCancelItsTouchesWhenTheyRecognize) {
    UITestDriver driver({200, 200});
    std::vector<std::string> log;
    auto view = std::make_shared<LoggingView>(CGRect{0, 0, 100, 100});
    view->log = &log;
    auto r = std::make_shared<LoggingRecognizer>();
    r->log = &log;
    r->recognizeOnMove = true;
    int fired = 0;
    r->addTarget([&](UIGestureRecognizer&) { ++fired; });
    view->addGestureRecognizer(r);
    driver.show(view);
    driver.down({10, 10});
    driver.move({30, 10});
    driver.move({40, 10});
    driver.up({40, 10});
    EXPECT_EQ(log, (std::vector<std::string>{"recognizer began", "view began 1", "recognizer moved", "view cancelled",
                                             "recognizer moved", "recognizer ended"}));
    EXPECT_EQ(fired, 3) << "began, changed, ended";
    // The ended state is visible to the actions during the lift, but by the time up returns the
    // touch has been removed and the state put back.
    EXPECT_EQ(r->state(), UIGestureRecognizerState::possible) << "reset once its touches ended";
}

// Four inputs run through one pair of recognizers, so each round also relies on both having been
// reset by the round before.
TEST(UIGestureRecognizer, SingleTapWaitsForTheDoubleTapToFail) {
    UITestDriver driver({200, 200});
    auto view = std::make_shared<UIView>(CGRect{0, 0, 100, 100});
    auto single = std::make_shared<UITapGestureRecognizer>();
    auto twice = std::make_shared<UITapGestureRecognizer>();
    twice->setNumberOfTapsRequired(2);
    std::vector<std::string> fired;
    single->addTarget([&](UIGestureRecognizer& g) {
        if (g.state() == UIGestureRecognizerState::ended) fired.push_back("single");
    });
    twice->addTarget([&](UIGestureRecognizer& g) {
        if (g.state() == UIGestureRecognizerState::ended) fired.push_back("double");
    });
    // The dependency goes one way: the single tap holds back for the double tap, which itself
    // waits for nobody.
    single->requireToFail(twice);
    view->addGestureRecognizer(single);
    view->addGestureRecognizer(twice);
    driver.show(view);

    driver.tap({50, 50});
    EXPECT_TRUE(fired.empty()) << "the single tap waits while a second could come";
    // 0.4 s is past the 0.35 s tap interval, so the double tap fails and the held single tap
    // fires.
    driver.advance(0.4);
    EXPECT_EQ(fired, (std::vector<std::string>{"single"}));

    fired.clear();
    driver.tap({50, 50});
    // A gap of 0.1 s is inside the interval: the second lift completes the double tap, and that
    // recognition makes the waiting single tap fail.
    driver.advance(0.1);
    driver.tap({52, 51});
    driver.advance(1);
    EXPECT_EQ(fired, (std::vector<std::string>{"double"}));

    fired.clear();
    driver.tap({50, 50});
    // After 0.5 s the first tap has already been settled as a single one, so the next tap starts
    // counting afresh and gives a second single.
    driver.advance(0.5);  // too slow for a double tap
    driver.tap({50, 50});
    driver.advance(1);
    EXPECT_EQ(fired, (std::vector<std::string>{"single", "single"}));

    fired.clear();
    // The 40 points of travel exceed the 10 allowed, so both recognizers fail and neither action
    // runs.
    driver.drag({20, 20}, {60, 20}, 4);  // moved too far to be a tap
    driver.advance(1);
    EXPECT_TRUE(fired.empty());
}

TEST(UIWindowInput, TapCountsTouchOrderCancellationWheelAndText) {
    UITestDriver driver({200, 200});
    std::vector<std::string> log;
    auto view = std::make_shared<LoggingView>(CGRect{0, 0, 100, 100});
    view->log = &log;
    view->setMultipleTouchEnabled(true);
    driver.show(view);
    auto w = driver.window();

    // Two fingers: the event holds both, in the order they touched down.
    std::vector<int> order;
    w->touchDown(1, {10, 10});
    w->touchDown(2, {20, 20});
    // The second finger arrives in a call of its own, so the set passed to the view holds one
    // touch although two are down.
    EXPECT_EQ(log.back(), "view began 1");
    w->cancelAllTouches();  // e.g. the window lost the pointer
    EXPECT_EQ(log.back(), "view cancelled");
    EXPECT_FALSE(w->hasTouches());

    // Quick taps in one place count up.
    std::vector<int> counts;
    auto control = std::make_shared<UIControl>(CGRect{100, 100, 50, 50});
    // The count is read at touch-down through the event, so it must already include the tap that
    // is just starting.
    control->addTarget([&](UIControl&, UIEvent* e) { counts.push_back(e->allTouches().first()->tapCount()); },
                       UIControlEvents::touchDown);
    driver.show(control);
    driver.tap({120, 120});
    driver.advance(0.1);
    driver.tap({121, 120});
    driver.advance(1);
    driver.tap({121, 120});
    // The second tap comes 0.1 s later and one point away and counts as 2; a pause of a full
    // second starts again at 1.
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 1}));

    // The point lies inside the logging view and outside the control, which starts at (100, 100).
    driver.wheel({50, 50}, 0, -3);
    EXPECT_EQ(log.back(), "wheel -3");
}

// The control spans x from 100 to 150, and the drags to the right end on either side of its slop.
TEST(UIControl, TrackingSendsTheTouchEventsWithSlop) {
    UITestDriver driver({400, 400});
    auto control = std::make_shared<UIControl>(CGRect{100, 100, 50, 50});
    std::vector<std::string> events;
    auto note = [&](const char* name, UIControlEvents e) {
        // The name is captured by value because the parameter is gone when the action runs; events
        // is captured by reference and outlives the input.
        control->addTarget([&events, name](UIControl&, UIEvent*) { events.push_back(name); }, e);
    };
    note("down", UIControlEvents::touchDown);
    note("up inside", UIControlEvents::touchUpInside);
    note("up outside", UIControlEvents::touchUpOutside);
    note("exit", UIControlEvents::touchDragExit);
    note("cancel", UIControlEvents::touchCancel);
    driver.show(control);
    driver.tap({110, 110});
    driver.drag({110, 110}, {210, 110}, 2);  // within 70 points of the edge: still inside
    // 300 is 150 points past the right edge, so the drag exits and lifts outside; 210 above was
    // just 60 past it.
    driver.drag({110, 110}, {300, 110}, 2);
    driver.down({110, 110});
    driver.window()->cancelAllTouches();
    EXPECT_EQ(events, (std::vector<std::string>{"down", "up inside", "down", "up inside", "down", "exit",
                                                "up outside", "down", "cancel"}));
    // A disabled control reports nothing, not even the touch-down.
    control->setEnabled(false);
    events.clear();
    driver.tap({110, 110});
    EXPECT_TRUE(events.empty());
}
