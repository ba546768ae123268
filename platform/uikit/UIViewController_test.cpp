/*
 * Checks controllers, storyboards, pop-over placement and alerts, mostly by sending touches
 * through a `UITestDriver` window and comparing what the controllers recorded. `LifeController`
 * logs its callbacks in order, `TouchView` counts cancelled touches, and `registerTestStoryboard`
 * supplies two scenes and two segues, one of which leads to no scene. Tests that show a controller
 * build their own driver and controllers, but the storyboard is registered under a name outside
 * them, so its test takes it out again at the end.
 */
#include "platform/uikit/UIViewController.hpp"

#include <gtest/gtest.h>

#include "platform/foundation/NSException.hpp"
#include "platform/testing/UITestDriver.hpp"
#include "platform/uikit/UIAlertController.hpp"
#include "platform/uikit/UIButton.hpp"
#include "platform/uikit/UIGestureRecognizer.hpp"
#include "platform/uikit/UIPopoverPresentationController.hpp"
#include "platform/uikit/UIStoryboard.hpp"

namespace {
// Records callbacks as strings, so one vector comparison checks both which calls came and in what
// order.
class LifeController : public UIViewController {
public:
    std::vector<std::string> calls;
    std::vector<std::string> prepared;
    // Weak, so this outlet does not keep the button alive; the segue's anchor locks it when the
    // segue runs.
    std::weak_ptr<UIButton> button;  // an outlet
    void viewDidLoad() override { calls.push_back("load"); }
    void viewWillAppear(bool) override { calls.push_back("will appear"); }
    void viewDidAppear(bool) override { calls.push_back("did appear"); }
    void viewWillDisappear(bool) override { calls.push_back("will disappear"); }
    void viewDidDisappear(bool) override { calls.push_back("did disappear"); }
    void prepare(UIStoryboardSegue& s, const std::shared_ptr<UIResponder>&) override {
        prepared.push_back(s.identifier() + " → " + s.destination()->sceneIdentifier());
    }
};

class TouchView : public UIView {
public:
    using UIView::UIView;
    // Counted rather than flagged, so a touch cancelled twice shows up as 2.
    int cancelled = 0;
    void touchesBegan(const UITouchSet&, UIEvent*) override {}
    void touchesCancelled(const UITouchSet&, UIEvent*) override { ++cancelled; }
};

// The root scene's button covers (500, 20) to (540, 50); the pop-over's expected place is worked
// out from that rectangle.
void registerTestStoryboard() {
    UIStoryboardDefinition def{"Test", "root", {}};
    UIStoryboardScene root{"root", [](const NSCoder&) { return std::make_shared<LifeController>(); },
                           [](UIViewController& c) {
                               auto b = std::make_shared<UIButton>(CGRect{500, 20, 40, 30});
                               c.view()->addSubview(b);
                               static_cast<LifeController&>(c).button = b;
                           },
                           {}};
    UIStoryboardSegueTemplate pop;
    pop.identifier = "SegueToSettingsPopOver", pop.destination = "settings";
    pop.kind = UIStoryboardSegue::Kind::popover;
    // Evaluated when the segue is performed, not here: the button exists only after the scene's
    // builder has run. A null result makes the controller's own view the anchor.
    pop.anchor = [](UIViewController& c) -> std::shared_ptr<UIView> {
        return static_cast<LifeController&>(c).button.lock();
    };
    root.segues.push_back(pop);
    UIStoryboardSegueTemplate missing;
    // This segue is found by its identifier; the failure comes later, when its destination is
    // instantiated, so the error names the scene.
    missing.identifier = "SegueToMissing", missing.destination = "nowhere";
    root.segues.push_back(missing);
    // `push_back` copies the scene, so its segues must be added before this.
    def.scenes.push_back(root);
    def.scenes.push_back({"settings", [](const NSCoder&) {
                              auto c = std::make_shared<LifeController>();
                              c->setPreferredContentSize({660, 330});
                              return c;
                          }, {}, {}});
    UIStoryboard::registerStoryboard(def);
}
}  // namespace

TEST(UIViewController, LazyViewAndAppearanceCalls) {
    UITestDriver driver({800, 600});
    auto c = std::make_shared<LifeController>();
    EXPECT_FALSE(c->isViewLoaded());
    driver.show(c);
    EXPECT_TRUE(c->isViewLoaded());
    EXPECT_EQ(c->view()->next(), c) << "a root view answers its controller";
    EXPECT_EQ(c->calls, (std::vector<std::string>{"load", "will appear", "did appear"}));
    EXPECT_EQ(c->view()->frame(), (CGRect{0, 0, 800, 600}));

    auto child = std::make_shared<LifeController>();
    c->addChild(child);
    EXPECT_EQ(child->parent(), c);
    child->removeFromParent();
    EXPECT_TRUE(c->children().empty());
}

TEST(UIViewController, PresentingCancelsTouchesAndCallsBothSides) {
    UITestDriver driver({800, 600});
    auto root = std::make_shared<LifeController>();
    driver.show(root);
    auto touched = std::make_shared<TouchView>(CGRect{0, 0, 100, 100});
    root->view()->addSubview(touched);
    driver.down({10, 10});
    // Drops the calls made by showing `root`, leaving those the presentation causes.
    root->calls.clear();
    auto sheet = std::make_shared<LifeController>();
    sheet->setModalPresentationStyle(UIModalPresentationStyle::fullScreen);
    bool done = false;
    root->present(sheet, true, [&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_EQ(touched->cancelled, 1);
    EXPECT_EQ(driver.presented(), sheet);
    EXPECT_EQ(root->calls, (std::vector<std::string>{"will disappear", "did disappear"}));
    EXPECT_EQ(sheet->calls, (std::vector<std::string>{"load", "will appear", "did appear"}));
    // `sheet` presents nothing itself, so the call goes through its presenter, `root`.
    sheet->dismiss(false);
    EXPECT_EQ(driver.presented(), nullptr);
    EXPECT_EQ(root->calls.back(), "did appear");
}

// Actions that present or dismiss while the touch that ran them is being delivered: the controller
// they drop goes only when the delivery is over, and every other touch is cancelled once.
TEST(UIViewController, PresentingOrDismissingFromInsideATouchDeliveryKeepsEverythingAlive) {
    // `buttonDown` fires while the finger is still down, so the later move and up arrive after the
    // sheet was dismissed; `buttonUp` fires inside the delivery of the up itself.
    enum class Trigger { buttonUp, buttonDown, recognizer };
    for (const auto trigger : {Trigger::buttonUp, Trigger::buttonDown, Trigger::recognizer}) {
        SCOPED_TRACE(int(trigger));
        UITestDriver driver({800, 600});
        auto root = std::make_shared<LifeController>();
        driver.show(root);
        auto held = std::make_shared<TouchView>(CGRect{600, 400, 100, 100});
        root->view()->addSubview(held);
        // Watches the sheet without owning it. The inner block ends the test's own strong
        // reference, so whatever still holds the sheet afterwards is in the code under test.
        std::weak_ptr<LifeController> gone;
        {
            // The sheet's own button (or a recognizer on its background) dismisses it.
            auto sheet = std::make_shared<LifeController>();
            sheet->setModalPresentationStyle(UIModalPresentationStyle::overFullScreen);
            root->present(sheet, false);
            gone = sheet;
            // Stored in the sheet's own button or recognizer, so a strong capture would form a
            // cycle and `gone` would never expire.
            auto close = [weak = std::weak_ptr(sheet)] {
                if (auto s = weak.lock()) s->dismiss(false);
            };
            auto button = std::make_shared<UIButton>(CGRect{0, 0, 100, 100});
            sheet->view()->addSubview(button);
            // With a recognizer, the button still covers the touched point but has no action; the
            // recognizer sits on its superview.
            if (trigger == Trigger::recognizer)
                sheet->view()->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>([close](UIGestureRecognizer&) { close(); }));
            else
                button->addTarget([close](UIControl&, UIEvent*) { close(); },
                                  trigger == Trigger::buttonUp ? UIControlEvents::touchUpInside : UIControlEvents::touchDown);
        }
        driver.down({50, 50});
        driver.move({52, 52});
        driver.up({52, 52});
        driver.pump();
        EXPECT_EQ(driver.presented(), nullptr);
        EXPECT_TRUE(gone.expired()) << "the dismissed sheet is kept";

        // Presenting from a button's action cancels the other finger's touch once.
        driver.down({650, 450}, 1);
        // Finger 1 rests inside `held`, which spans (600, 400) to (700, 500). The earlier touch at
        // (50, 50) missed it, so its count starts from 0.
        auto opener = std::make_shared<UIButton>(CGRect{0, 0, 100, 100});
        root->view()->addSubview(opener);
        // Captures `root` by reference, not as a copy of the pointer: the opener lives in `root`'s
        // view tree, and a copy would make `root` keep itself alive.
        opener->addTarget([&root](UIControl&, UIEvent*) {
            auto sheet = std::make_shared<LifeController>();
            sheet->setModalPresentationStyle(UIModalPresentationStyle::overFullScreen);
            root->present(sheet, false);
        }, UIControlEvents::touchUpInside);
        driver.tap({50, 50});
        EXPECT_TRUE(driver.presented());
        EXPECT_EQ(held->cancelled, 1);
        // Lifting a finger whose touch was already cancelled must not cancel it again.
        driver.up({650, 450}, 1);
        EXPECT_EQ(held->cancelled, 1);
        root->dismiss(false);
    }
}

TEST(UIStoryboard, ScenesSeguesAndTheirErrors) {
    registerTestStoryboard();
    UITestDriver driver({1024, 768});
    auto board = UIStoryboard::named("Test");
    auto root = std::static_pointer_cast<LifeController>(board->instantiateInitialViewController());
    driver.show(root);
    ASSERT_TRUE(root->button.lock());

    root->performSegue("SegueToSettingsPopOver", root->button.lock());
    EXPECT_EQ(root->prepared, (std::vector<std::string>{"SegueToSettingsPopOver → settings"}));
    auto pop = driver.presented();
    ASSERT_TRUE(pop);
    EXPECT_EQ(pop->modalPresentationStyle(), UIModalPresentationStyle::popover);
    EXPECT_EQ(pop->popoverPresentationController()->arrowDirection(), UIPopoverArrowDirection::up);
    CGRect panel = pop->view()->convertTo(pop->view()->bounds(), nullptr);
    EXPECT_EQ(panel.size, (CGSize{660, 330}));
    // The button's bottom edge is 20 + 30 = 50, and the panel starts 13 points below it. With a
    // height of 330 it ends at y = 393, so the tap at y = 700 falls outside.
    EXPECT_EQ(panel.minY(), 50 + 13);
    driver.tap({20, 700});  // outside the panel
    EXPECT_EQ(driver.presented(), nullptr);

    // The fallback text contains none of the quoted names searched for below, so a call that
    // raises nothing fails its check.
    auto reason = [](auto&& f) -> std::string {
        try {
            f();
        } catch (const NSException& e) {
            return e.description();
        }
        return "no exception";
    };
    EXPECT_NE(reason([] { UIStoryboard::named("Nope"); }).find("'Nope'"), std::string::npos);
    EXPECT_NE(reason([&] { board->instantiateViewController("Ghost"); }).find("'Ghost'"), std::string::npos);
    EXPECT_NE(reason([&] { root->performSegue("SegueToNothing", nullptr); }).find("'SegueToNothing'"), std::string::npos);
    EXPECT_NE(reason([&] { root->performSegue("SegueToMissing", nullptr); }).find("'nowhere'"), std::string::npos);
    UIStoryboard::unregisterStoryboard("Test");
}

TEST(UIPopoverPresentationController, Placement) {
    using D = UIPopoverArrowDirection;
    const CGRect window{0, 0, 1024, 768};
    struct Case {
        const char* what;
        CGRect source;
        CGSize size;
        D permitted;
        D arrow;
        CGRect panel;
    };
    // Where there is room, the panel is centred on the source and set 13 points from it. Below the
    // top button, x = 520 - 150 = 370 and y = 50 + 13 = 63; above the bottom one, y = 700 - 13 -
    // 200 = 487. At the left edge x would be 20 - 150 = -130 and is held at 10. With only left
    // arrows, x = 60 + 13 = 73 and y = 320 - 100 = 220.
    const Case cases[] = {
        {"below a top button", {500, 20, 40, 30}, {300, 200}, D::any, D::up, {370, 63, 300, 200}},
        {"above a bottom button", {500, 700, 40, 30}, {300, 200}, D::any, D::down, {370, 487, 300, 200}},
        {"kept inside the margin", {0, 20, 40, 30}, {300, 200}, D::any, D::up, {10, 63, 300, 200}},
        {"to the right when only left arrows", {20, 300, 40, 40}, {300, 200}, D::left, D::left, {73, 220, 300, 200}},
        {"kept whole over its source when nothing fits", {500, 300, 40, 40}, {300, 700}, D::up, D::unknown,
         {370, 58, 300, 700}},
        {"centred without arrows", {500, 20, 40, 30}, {300, 200}, D(0), D::unknown, {362, 284, 300, 200}},
    };
    // The last two cases get no arrow. A panel 700 high below its source would run from 353 to
    // 1053, past 768, so it ends 10 points inside the window instead: 768 - 10 - 700 = 58. With no
    // permitted direction it is centred in the window: (1024 - 300) / 2 = 362 and (768 - 200) / 2
    // = 284.
    for (auto& c : cases) {
        auto p = UIPopoverPresentationController::place(c.size, window, c.source, c.permitted);
        EXPECT_EQ(p.arrow, c.arrow) << c.what;
        EXPECT_EQ(p.panel, c.panel) << c.what;
    }
}

TEST(UIAlertController, ActionButtonDismissesThenRunsTheHandler) {
    UITestDriver driver({1024, 768});
    auto root = std::make_shared<LifeController>();
    driver.show(root);
    auto alert = UIAlertController::make("Reset MIDI Learn?", "All knobs forget their controllers.");
    std::vector<std::string> ran;
    alert->addAction(UIAlertAction::make("Cancel", UIAlertAction::Style::cancel, [&](UIAlertAction&) {
        ran.push_back("cancel");
    }));
    alert->addAction(UIAlertAction::make("Reset", UIAlertAction::Style::destructive, [&](UIAlertAction&) {
        // Records whether the alert is still up when the handler runs, so a lone "reset" proves
        // that the dismissal came first.
        ran.push_back(driver.presented() ? "still shown" : "reset");
    }));
    root->present(alert, true);
    driver.pump();
    // The two buttons stand side by side, cancel last (on the right).
    std::shared_ptr<UIButton> reset;
    alert->view()->forEachDescendant([&](UIView& v) {
        if (auto b = dynamic_cast<UIButton*>(&v); b && b->currentTitle() == "Reset")
            reset = std::static_pointer_cast<UIButton>(b->shared_from_this());
    });
    ASSERT_TRUE(reset);
    driver.tap(reset);
    EXPECT_EQ(ran, (std::vector<std::string>{"reset"}));
    EXPECT_EQ(driver.presented(), nullptr);
}
