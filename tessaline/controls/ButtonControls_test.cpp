/*
 * Drives the instrument's buttons, pickers and vertical slider with made-up touches and checks the
 * values they report, their colours and their drawing. Most cases hand a touch set straight to
 * `touchesBegan`, which needs no window; the slider case sends its drags through a driver that
 * shows the view. Callbacks append to local vectors, so the expectations pin down the order and
 * number of reports as well as the last value. The filter button also needs the main run loop to
 * be run before its title can be checked.
 */
#include "tessaline/controls/ButtonControls.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "platform/foundation/RunLoop.hpp"
#include "platform/testing/UITestDriver.hpp"
#include "tessaline/controls/Switches.hpp"
#include "tessaline/controls/ToggleButton.hpp"
#include "tessaline/testing/ControlTesting.hpp"

namespace {
// Builds a touch already in its began phase at `p`, with time 0, ready to be given to a view.
std::shared_ptr<UITouch> touch(CGPoint p) {
    auto t = std::make_shared<UITouch>();
    t->update({UITouchPhase::began, p, 0});
    return t;
}
// Two fingers landing together at `p`, given straight to the view.
UITouchSet twoFingers(CGPoint p = {5, 5}) { return {touch(p), touch(p)}; }
}  // namespace

TEST(ToggleControls, EachBeganTouchIsOneStep) {
    std::vector<double> reports;
    auto record = [&](double v) { reports.push_back(v); };

    ToggleButton toggle(CGRect{0, 0, 35, 35});
    toggle.setCallback(record);
    toggle.touchesBegan(twoFingers(), nullptr);
    EXPECT_EQ(reports, (std::vector<double>{1, 0})) << "two fingers toggle twice";
    // A value between the two states draws as off, and the next touch takes it to 1 instead of
    // back to 0.
    toggle.setValue(0.5);
    auto off = recordDrawing(toggle);
    EXPECT_TRUE(sameColour(off->operations(CGRecordedOperation::Kind::fill)[0].color(), toggle.offColor))
        << "on means exactly 1";
    toggle.touchesBegan({touch({5, 5})}, nullptr);
    EXPECT_EQ(toggle.value(), 1);

    reports.clear();
    ArpButton arp(CGRect{0, 0, 35, 25});
    arp.callback = record;
    // Here 1.5 steps to 0, unlike a `ValueButton`, where anything but exactly 1 steps to 1.
    arp.setValue(0.3);
    arp.touchesBegan({touch({5, 5})}, nullptr);
    arp.setValue(1.5);
    arp.touchesBegan({touch({5, 5})}, nullptr);
    EXPECT_EQ(reports, (std::vector<double>{1, 0}));

    reports.clear();
    TopUIButton top(CGRect{0, 0, 70, 34});
    top.setCallback(record);
    top.touchesBegan(twoFingers(), nullptr);
    EXPECT_EQ(reports, (std::vector<double>{0, 0})) << "a push button never changes its value";
    auto text = recordDrawing(top)->operations(CGRecordedOperation::Kind::text);
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].text.text, "Hello");
    EXPECT_EQ(text[0].text.fontSize, 13);
    // An empty text must leave no text operation at all, not one that draws an empty string.
    top.setButtonText("");
    EXPECT_TRUE(recordDrawing(top)->operations(CGRecordedOperation::Kind::text).empty());

    MIDIButton midi(CGRect{0, 0, 35, 35});
    midi.touchesBegan({touch({5, 5})}, nullptr);
    EXPECT_EQ(midi.value(), 1);
    EXPECT_EQ(midi.midiCC(), 255);
    EXPECT_EQ(midi.midiPC, 255);
    EXPECT_FALSE(midi.midiLearnMode() || midi.isActive());

    // The LED draws into its fixed 33 × 24 frame at the top-left corner.
    LedButton led(CGRect{0, 0, 330, 240});
    // Lit, the LED makes two fills: a plain one, then one whose shadow gives the glow.
    led.setValue(1);
    auto fills = recordDrawing(led)->operations(CGRecordedOperation::Kind::fill);
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_TRUE(nearRect(fills[0].devicePath.boundingBox(), {8, 8, 15, 7}));
    EXPECT_FALSE(fills[0].state.shadow);
    ASSERT_TRUE(fills[1].state.shadow);
    EXPECT_EQ(fills[1].state.shadow->blur, 8);
}

TEST(ButtonControls, LooksFollowTheValueExceptOnRadioButtons) {
    auto synth = std::make_shared<SynthUIButton>(NSCoder{});
    EXPECT_EQ(synth->layer()->cornerRadius(), 4);
    EXPECT_FALSE(synth->backgroundColor()) << "the archive's look until the selection is first set";
    // Selecting without setting the value first shows that the colour comes from the value: it is
    // still 0, so the off colour, 40 in each channel, appears.
    synth->setSelected(true);  // value 0
    EXPECT_EQ(*synth->backgroundColor(), UIColor(40 / 255.0, 40 / 255.0, 40 / 255.0, 1));
    std::vector<double> reports;
    synth->setCallback([&](double v) { reports.push_back(v); });
    synth->touchesBegan(twoFingers(), nullptr);
    EXPECT_EQ(reports, (std::vector<double>{1, 0}));
    EXPECT_FALSE(synth->isSelected());

    auto preset = std::make_shared<PresetUIButton>(NSCoder{});
    EXPECT_EQ(preset->layer()->cornerRadius(), 6);
    // Set without a touch, so nothing is reported yet. Both fingers then report this same 1,
    // because a preset button's step leaves the value alone.
    preset->setValue(1);
    reports.clear();
    preset->setCallback([&](double v) { reports.push_back(v); });
    preset->touchesBegan(twoFingers(), nullptr);
    EXPECT_EQ(reports, (std::vector<double>{1, 1}));

    auto toggle = std::make_shared<ToggleSwitchTessaline>(NSCoder{});
    // No callback has been set, so this touch also relies on the default one that does nothing.
    toggle->touchesBegan({touch({5, 5})}, nullptr);
    EXPECT_EQ(*toggle->backgroundColor(), UIColor(0.6001167, 0.8212556, 0.9928775, 1));
    EXPECT_TRUE(sameColour(toggle->layer()->borderColor(), CGColor(64 / 255.0, 91 / 255.0, 111 / 255.0, 1)));
    // Seen through the interface, the switch has no parameter until one is set.
    ParameterController& bound = *toggle;
    EXPECT_FALSE(bound.parameter());
}

TEST(ButtonControls, NavigationAndRadioGroups) {
    auto a = std::make_shared<TopNavButton>(CGRect{}), b = std::make_shared<TopNavButton>(CGRect{}),
         c = std::make_shared<TopNavButton>(CGRect{});
    // Each button gets this whole list, itself included, which is what keeps a touched button
    // selected. The list is weak, so the buttons do not keep each other alive.
    std::vector<std::weak_ptr<NavButton>> group{a, b, c};
    std::vector<std::string> log;
    for (auto [button, name] : {std::pair{a, "a"}, {b, "b"}, {c, "c"}}) {
        button->alternateButtons = group;
        button->setCallback([&log, name = std::string(name)](double v) { log.push_back(name + std::to_string(int(v))); });
    }
    // The first touch takes a to 1. Touching b clears a without a report and takes b to 1.
    // Touching b again clears b to 0 and toggles it back to 1, hence a second b1 and no b0.
    a->touchesBegan({touch({1, 1})}, nullptr);
    b->touchesBegan({touch({1, 1})}, nullptr);
    b->touchesBegan({touch({1, 1})}, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "b1"})) << "the touched one stays selected";
    EXPECT_TRUE(b->isSelected());
    EXPECT_FALSE(a->isSelected() || c->isSelected());
    EXPECT_EQ(a->value(), 0);

    // Without itself in the group, a selected button deselects itself.
    c->alternateButtons = std::vector<std::weak_ptr<NavButton>>{a, b};
    // The first touch clears a and b and takes c to 1. On the second, nothing resets c beforehand,
    // so the toggle takes it from 1 to 0.
    c->touchesBegan({touch({1, 1})}, nullptr);
    c->touchesBegan({touch({1, 1})}, nullptr);
    EXPECT_EQ(log.back(), "c0");

    auto r1 = std::make_shared<RadioButton>(CGRect{0, 0, 10, 10}), r2 = std::make_shared<RadioButton>(CGRect{});
    std::vector<std::weak_ptr<RadioButton>> radios{r1, r2};
    r1->alternateButton = radios;
    r2->alternateButton = radios;
    std::vector<double> reports;
    r1->callback = [&](double v) { reports.push_back(v); };
    // Selecting from code changes the value without running the callback, so r2 starts as the
    // selected one and `reports` stays empty.
    r2->setSelected(true);
    // A radio button toggles once per call, however many touches the set holds, whereas a value
    // button steps once for each touch.
    r1->touchesBegan(twoFingers(), nullptr);
    EXPECT_EQ(reports, std::vector<double>{1}) << "two fingers count once";
    EXPECT_FALSE(r2->isSelected());
    EXPECT_EQ(r2->value, 0);
    r1->touchesBegan({touch({1, 1})}, nullptr);
    EXPECT_EQ(reports.back(), 0) << "touching the selected one leaves none selected";
    EXPECT_EQ(*r1->backgroundColor(), UIColor(51 / 255.0, 51 / 255.0, 56 / 255.0, 1));
}

TEST(ButtonControls, FilterToggleCyclesAndTitlesLater) {
    UITestDriver driver;
    // Held by a `shared_ptr` because the queued title refresh calls `shared_from_this`.
    auto f = std::make_shared<FilterToggleButton>(NSCoder().encode("frame", CGRect{0, 0, 120, 30}));
    f->setTitle(std::string("From the archive"));
    std::vector<double> reports;
    f->callback = [&](double v) { reports.push_back(v); };
    // The values 1, 2 and 3 are reported at once, while the title blocks only pile up. Each block
    // reads the value when it runs, so all of them write the title for 3.
    for (int i = 0; i < 3; ++i) f->touchesBegan({touch({5, 5})}, nullptr);
    EXPECT_EQ(f->title(UIControlState::normal), "From the archive") << "titles wait for the main queue";
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(f->title(UIControlState::normal), "Filter: Layer 2");
    // The fourth touch passes through 4 and wraps to 0, so 0 is what gets reported and titled.
    f->touchesBegan({touch({5, 5})}, nullptr);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(reports, (std::vector<double>{1, 2, 3, 0}));
    EXPECT_EQ(f->title(UIControlState::normal), "Filter: Bypass");
}

TEST(Switches, PickersChooseByWhereTheFingerLands) {
    LFOWavePicker lfo(CGRect{0, 0, 100, 40});
    struct Case {
        CGFloat x;
        double value;
    } lfoCases[] = {{0, 0}, {24.9, 0}, {25, 1}, {50, 2}, {74.9, 2}, {75, 3}, {200, 3}, {-1, 3}};
    // Across a width of 100 each choice takes 25, and a boundary belongs to the choice on its
    // right: 24.9 gives 0, 25 gives 1. Positions outside the view, 200 and -1 alike, give the last
    // choice, 3.
    for (const auto& c : lfoCases) {
        lfo.touchesBegan({touch({c.x, 5})}, nullptr);
        EXPECT_EQ(lfo.value(), c.value) << c.x;
    }

    FilterWavePicker filter(CGRect{0, 0, 42, 100});
    struct FilterCase {
        double from;
        CGFloat y;
        double to;
    } filterCases[] = {{0, 10, 1}, {1, 10, 0}, {0, 40, 2}, {2, 40, 0}, {0, 70, 3},
                       {3, 70, 0}, {2, 66.5, 0}, {3, 99.5, 0}, {1, -1, 0}};
    // The start value is set anew for each case since the result depends on it: at y 40 the filter
    // goes from 0 to 2, but from 2 back to 0. A touch above the view, at -1, also ends at 0.
    for (const auto& c : filterCases) {
        filter.value = c.from;
        filter.touchesBegan({touch({5, c.y})}, nullptr);
        EXPECT_EQ(filter.value, c.to) << c.from << " at " << c.y;
    }

    ArpDirectionButton arp(CGRect{0, 0, 500, 37});
    // The boundaries stay at 35 and 70 although the view is 500 wide. Both boundary points give 1,
    // and only beyond 70 does the value become 2.
    for (auto [x, v] : {std::pair{0.0, 0.0}, {34.9, 0.0}, {35.0, 1.0}, {70.0, 1.0}, {70.5, 2.0}}) {
        arp.touchesBegan({touch({x, 5})}, nullptr);
        EXPECT_EQ(arp.value, v) << x;
    }

    ToggleSwitch toggle(CGRect{0, 0, 120, 62});
    std::vector<double> reports;
    toggle.callback = [&](double v) { reports.push_back(v); };
    toggle.touchesBegan(twoFingers(), nullptr);
    EXPECT_EQ(reports, (std::vector<double>{1, 0}));

    auto cell = std::make_shared<SequencerNoteButton>(NSCoder{});
    cell->touchesBegan({touch({1, 1})}, nullptr);
    EXPECT_EQ(cell->value(), 1);
    EXPECT_EQ(*cell->backgroundColor(), UIColor(95 / 255.0, 95 / 255.0, 100 / 255.0, 1));
}

TEST(Switches, VerticalSliderStartsOnlyFromItsKnob) {
    UITestDriver driver{{100, 200}};
    auto slider = makeFromArchive<VerticalSlider>(NSCoder().encode("frame", CGRect{0, 0, 42, 160}));
    std::vector<double> reports;
    slider->callback = [&](double v) { reports.push_back(v); };
    driver.show(slider);
    EXPECT_EQ(slider->sliderY, 0) << "drawn at the top until the first drag";

    // A drag that begins outside the knob moves nothing, even over the knob.
    driver.down({20, 80}, 1);
    driver.move({20, 10}, 1);
    driver.move({20, 5}, 1);
    driver.up({20, 5}, 1);
    EXPECT_TRUE(reports.empty());

    // Starting on the knob lets the drag take hold. The press itself reports nothing: only the
    // move adds the first report.
    driver.down({20, 10}, 1);
    driver.move({20, 80}, 1);  // the middle of the bar
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NEAR(reports[0], 0, 1e-9);
    // Moves beyond either end are held to the range, 12 at the top and -12 at the bottom.
    driver.move({20, -50}, 1);
    EXPECT_EQ(reports.back(), 12);
    driver.move({20, 400}, 1);
    EXPECT_EQ(reports.back(), -12);
    // The knob stops inside the view: with a height of 160 its lowest position is 126, even for a
    // finger at 400.
    EXPECT_EQ(slider->sliderY, 160 - 20 - 14);
    driver.up({20, 400}, 1);
    EXPECT_FALSE(slider->isSliding);
}
