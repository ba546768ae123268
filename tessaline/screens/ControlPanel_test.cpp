/*
 * Checks the two-way binding of ControlPanel with a small pane on a real conductor. The pane puts
 * two knobs on one parameter, so the tests can see that a change reaches each control bound to it.
 * Control updates are queued on the main queue, and the tests therefore pump the driver between a
 * change and the look at the controls. hide and reveal replay the appearance calls on the same
 * pane object.
 */
#include "tessaline/screens/ControlPanel.hpp"

#include <gtest/gtest.h>

#include "platform/testing/UITestDriver.hpp"
#include "tessaline/controls/ButtonControls.hpp"
#include "tessaline/controls/ImageKnob.hpp"
#include "tessaline/testing/InstrumentRig.hpp"

namespace {
// A pane with one knob, one toggle and one text button, plus a second knob on the knob's
// parameter.
class TestPane : public ControlPanel {
public:
    std::shared_ptr<ImageKnob> knob = ImageKnob::create({10, 10, 64, 64});
    std::shared_ptr<ImageKnob> twin = ImageKnob::create({90, 10, 64, 64});
    std::shared_ptr<ToggleSwitchTessaline> toggle = makeFromArchive<ToggleSwitchTessaline>();
    std::shared_ptr<ParameterTextButton> button = makeFromArchive<ParameterTextButton>();
    std::vector<double> buttonUpdates;
    bool bind = true;

    void viewDidLoad() override {
        toggle->setFrame({10, 100, 70, 30});
        button->setFrame({10, 150, 120, 30});
        // Capturing the bare `this` avoids a cycle, since the pane owns the button that stores the
        // callback.
        button->buttonUpdateCallback = [this](double v) { buttonUpdates.push_back(v); };
        for (auto v : std::vector<std::shared_ptr<UIView>>{knob, twin, toggle, button}) view()->addSubview(v);
    }
    std::vector<std::shared_ptr<ParameterController>> parameterControls() const override {
        return {knob, toggle, button, twin};
    }
    // Binding comes before the base call, which reads the parameters to copy preset positions and
    // to register observers.
    void viewDidAppear(bool animated) override {
        if (bind && conductor) {
            auto param = [&](InstrumentParameter& p) { return std::shared_ptr<InstrumentParameter>(conductor, &p); };
            knob->setParameter(param(conductor->delayMixControl));
            twin->setParameter(param(conductor->delayMixControl));
            toggle->setParameter(param(conductor->reverbEnableControl));
            button->setParameter(param(conductor->layer1SoundControl));
        }
        ControlPanel::viewDidAppear(animated);
    }
};

class ControlPanelTest : public InstrumentTest {
protected:
    void SetUp() override {
        InstrumentTest::SetUp();
        makeConductor();
        // Set before the pane is shown, because TestPane binds its controls only if it has a
        // conductor when it appears.
        pane->conductor = conductor;
        driver.show(pane);
    }
    void hide() {
        pane->beginAppearance(false);
        pane->endAppearance(false);
    }
    void reveal() {
        pane->beginAppearance(true);
        pane->endAppearance(true);
        // Runs the updates that the appearance queued; without it the controls would still show
        // their old values.
        driver.pump();
    }
    UITestDriver driver;
    std::shared_ptr<TestPane> pane = std::make_shared<TestPane>();
};

TEST_F(ControlPanelTest, OnlyWellFormedNoticesOfItsOwnInstrumentMoveTheControls) {
    const std::string otherUid = conductor->uid;  // same text, another instrument's object
    struct Case {
        const char* name;
        const void* object;
        std::any normalized;
        bool withParam;
        bool moves;
    };
    // One case is complete and the others each spoil one thing. "a Double" carries 0.7 instead of
    // 0.7f, which the exact type lookup refuses.
    const Case cases[] = {
        {"own instrument", &conductor->uid, 0.7f, true, true},
        {"another instrument", &otherUid, 0.7f, true, false},
        {"no sender", nullptr, 0.7f, true, false},
        {"a Double", &conductor->uid, 0.7, true, false},
        {"no parameter", &conductor->uid, 0.7f, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from 0.2, so a dropped notice is seen as a knob still at 0.2 rather
        // than at the 0.7 of an earlier case.
        pane->knob->setKnobValue(0.2);
        NSUserInfo info{{"normalized", c.normalized}};
        if (c.withParam) info["param"] = BaseParameter(BaseParameter::delayMix);
        LocalNotificationCenter::shared().center.post("delayMix", c.object, info);
        driver.pump();
        EXPECT_NEAR(pane->knob->knobValue(), c.moves ? 0.7 : 0.2, 1e-6);
        if (c.moves) {
            EXPECT_NEAR(pane->twin->knobValue(), 0.7, 1e-6);
        }
    }
}

TEST_F(ControlPanelTest, TogglesShowAnyPositiveValueAsOnAndTextButtonsReportTheValue) {
    for (auto [value, on] : {std::pair{0.4f, true}, {0.0f, false}, {1.0f, true}}) {
        set(BaseParameter::verbEnable, value);
        driver.pump();
        EXPECT_EQ(pane->toggle->isSelected(), on) << value;
        EXPECT_EQ(pane->toggle->value(), on ? 1 : 0) << value;
    }
    // Showing the pane has already reported the button's value, so the list is emptied before the
    // change under test.
    pane->buttonUpdates.clear();
    set(BaseParameter::layer1Sound, 20);
    driver.pump();
    EXPECT_EQ(pane->button->value, 20);
    // Exactly one report is expected because the button is the only control on its parameter; a
    // second one there would double it.
    EXPECT_EQ(pane->buttonUpdates, std::vector<double>{20});
}

TEST_F(ControlPanelTest, AKnobDragSetsTheParameterAndItsEchoCallsNoCallback) {
    set(BaseParameter::delayMix, 0.5);
    // The notice of the set above is handled before the recording begins, so only the drag's
    // notices are counted.
    driver.pump();
    PostedNotices notices;
    const CGPoint c = driver.centre(pane->knob);
    // 20 points upwards at 0.005 a point add 0.1, so 0.5 becomes 0.6. The 4 steps are 5 points
    // each, hence 0.025 and one notice a step.
    driver.drag(c, {c.x, c.y - 20}, 4);
    driver.pump();
    EXPECT_NEAR(get(BaseParameter::delayMix), 0.6, 1e-4) << "0.005 per point";
    // One notice per move: an echo that called the callback would post again.
    EXPECT_EQ(notices.named("delayMix").size(), 4u);
    EXPECT_NEAR(pane->knob->knobValue(), 0.6, 1e-4);
    EXPECT_NEAR(pane->twin->knobValue(), 0.6, 1e-4) << "the other control on the parameter follows";
}

TEST_F(ControlPanelTest, AHiddenPaneHearsNothingAndCatchesUpWhenShown) {
    const auto& center = LocalNotificationCenter::shared().center;
    // The two are the knob and its twin.
    EXPECT_EQ(center.observerCount("delayMix"), 2u) << "one observation per bound control";
    hide();
    EXPECT_EQ(pane->observationCount(), 0u);
    EXPECT_EQ(center.observerCount("delayMix"), 0u);
    EXPECT_EQ(center.observerCount("verbEnable"), 0u);

    const double shown = pane->knob->knobValue();
    set(BaseParameter::delayMix, 0.9);  // as a preset loaded meanwhile would
    driver.pump();
    // Still the old position: with no observers the change passes the pane by, and only the
    // refresh on showing it again brings it in.
    EXPECT_EQ(pane->knob->knobValue(), shown);
    reveal();
    EXPECT_NEAR(pane->knob->knobValue(), 0.9, 1e-6);
    EXPECT_EQ(center.observerCount("delayMix"), 2u) << "a second showing does not double the observations";
}

TEST_F(ControlPanelTest, PresetPositionsAreCopiedAtTheFirstAppearanceOnly) {
    const float first = get(BaseParameter::delayMix);
    EXPECT_NEAR(pane->knob->presetKnobValue, first, 1e-6);
    // The value set while hidden is at least 0.4 from the first one: 0.3 would go to 0.9, and 0.7
    // to 0.1. A preset position copied again would therefore be noticed.
    hide();
    set(BaseParameter::delayMix, first > 0.5f ? 0.1f : 0.9f);
    reveal();
    EXPECT_NEAR(pane->knob->presetKnobValue, first, 1e-6);
}

TEST_F(ControlPanelTest, WithoutAConductorControlsMoveButSetNothing) {
    // This pane gets no conductor, so its controls stay unbound, and the base class skips them
    // when it registers observers.
    auto lone = std::make_shared<TestPane>();
    driver.show(lone);
    const float before = get(BaseParameter::delayMix);
    const CGPoint c = driver.centre(lone->knob);
    driver.drag(c, {c.x, c.y - 20}, 4);
    // The knob itself still turns, from 0 by 20 * 0.005 = 0.1, while its callback finds no
    // parameter to set.
    EXPECT_NEAR(lone->knob->knobValue(), 0.1, 1e-6);
    EXPECT_EQ(get(BaseParameter::delayMix), before);
    EXPECT_EQ(lone->observationCount(), 0u);
}
}  // namespace
