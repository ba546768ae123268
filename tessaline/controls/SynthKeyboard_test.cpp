/*
 * Tests the on-screen keyboard by the note calls it sends, the fills and labels it draws, and the
 * pixels of a screenshot. Interaction tests build a KeyboardRig, whose driver feeds touches
 * through a window and whose listener logs note calls as strings; take() returns that log and
 * empties it, so a check covers the calls since the previous take(). Recorded-drawing tests pass a
 * bare keyboard to recordDrawing instead. The expected coordinates share one layout: two octaves
 * of 476 points, white keys 68 apart and top slices 17 wide, all shifted right by 1.
 */
#include "tessaline/controls/SynthKeyboard.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/coregraphics/CGImage.hpp"
#include "platform/testing/UITestDriver.hpp"
#include "tessaline/testing/ControlTesting.hpp"

namespace {

// Writes calls as "on note velocity offset" and "off note offset", so comparing one vector checks
// the kind, the order and the arguments of the calls together.
struct RecordingDelegate : BRKeyboardDelegate {
    std::vector<std::string> log;
    void noteOn(std::uint8_t note, std::uint8_t velocity, int offset) override {
        log.push_back("on " + std::to_string(note) + " " + std::to_string(velocity) + " " + std::to_string(offset));
    }
    void noteOff(std::uint8_t note, int offset) override {
        log.push_back("off " + std::to_string(note) + " " + std::to_string(offset));
    }
};

// A 1024 × 84 keyboard on a window of its size, drawn once, with a recording delegate.
struct KeyboardRig {
    UITestDriver driver{{1024, 84}};
    std::shared_ptr<SynthKeyboard> keyboard = std::make_shared<SynthKeyboard>(CGRect{0, 0, 1024, 84});
    // The keyboard's delegate is a weak_ptr, so this member is what keeps the listener alive for
    // the length of the test.
    std::shared_ptr<RecordingDelegate> listener = std::make_shared<RecordingDelegate>();
    KeyboardRig() {
        keyboard->delegate = listener;
        driver.show(keyboard);
        // The first drawing pass sets the octave width. Without it the width stays 0 and touches
        // would find no note.
        driver.pump();
    }
    // Moves the log out and leaves an empty one, so a bare take() also serves to drop calls made
    // while setting up.
    std::vector<std::string> take() { return std::exchange(listener->log, {}); }
};

// Drops the velocity and widens the note to int, so a case can be compared with a plain number or
// nullopt.
std::optional<int> noteAt(const SynthKeyboard& k, CGPoint p) {
    auto n = k.noteFromTouchLocation(p);
    return n ? std::optional<int>(n->noteNumber) : std::nullopt;
}

}  // namespace

TEST(SynthKeyboard, TouchLocationsGiveNotesByTheDrawnGeometry) {
    KeyboardRig rig;
    auto& k = *rig.keyboard;
    ASSERT_EQ(k.oneOctaveSize, (CGSize{476, 84})) << "integer octave width after the first draw";
    // 84 * 0.55 = 46.2. Down to this line x picks a slice, below it a white key: x = 60 gives (60
    // - 1) / 17, slice 3 and so C#, at the top, but (60 - 1) / 68, key 0 and so C, at the bottom.
    const CGFloat divider = k.oneOctaveSize.height * k.topKeyHeightRatio;
    // Black keys are painted 2 points wider on each side than the slices that play them. C# owns
    // slices 3 and 4, from x = 52 to 86, but is painted from 50 to 88, so 51 falls in slice 2 (C)
    // and 87 in slice 5 (D).
    struct Case {
        CGPoint at;
        std::optional<int> note;
        const char* what;
    } cases[] = {
        {{60, 10}, 61, "top region, slice 3"},
        {{60, 80}, 60, "white key 0"},
        {{60, divider}, 61, "the dividing line is the top region"},
        {{60, divider + 0.01}, 60, "just below it is white"},
        {{69, 80}, 62, "a white-key border plays the right-hand key"},
        {{68.5, 80}, 60, "the dark border at a key's right end plays that key"},
        {{51, 10}, 60, "the black key's left overhang plays the white key"},
        {{87, 10}, 62, "the black key's right overhang plays the white key"},
        {{1012, 10}, 84, "the C# slices right of the last C give lastC"},
        {{1023, 10}, 84, "the far right of the top region gives lastC"},
        {{1023, 80}, 84, "the rightmost points of the extra key give lastC, not a D"},
        {{478, 80}, 72, "the second octave's C"},
        {{-0.5, 40}, std::nullopt, "left of the view"},
        {{1024, 40}, std::nullopt, "the right edge is outside"},
        {{100, 84}, std::nullopt, "the bottom edge is outside"},
    };
    // Right of both octaves the plain arithmetic would run on: x = 1012 leaves 1011 - 952 = 59,
    // slice 3, a C#. The expected 84 is lastC(), (2 + 3) * 12 + 24.
    for (const auto& c : cases) EXPECT_EQ(noteAt(k, c.at), c.note) << c.what;

    // Notes past 127 are never played; notes below 0 neither.
    k.setFirstOctave(8);  // C = 120, G = 127, A = 129
    // White key 4 is G: 120 + 7 = 127, the highest note that can be played. The next white key, A,
    // would be 129.
    EXPECT_EQ(noteAt(k, {1 + 68 * 4 + 10, 80}), 127);
    EXPECT_EQ(noteAt(k, {1 + 68 * 5 + 10, 80}), std::nullopt);
    k.setFirstOctave(-3);
    EXPECT_EQ(noteAt(k, {20, 80}), std::nullopt);
    // White key 6 of the second octave is B. The sum is 11, so part of the keyboard still plays
    // although its first C would be -3 * 12 + 24 = -12.
    EXPECT_EQ(noteAt(k, {478 + 68 * 6, 80}), -3 * 12 + 12 + 11 + 24);

    // Before any drawing pass the octave width is 0: no note, no division by zero.
    SynthKeyboard fresh(CGRect{0, 0, 1024, 84});
    EXPECT_EQ(noteAt(fresh, {60, 80}), std::nullopt);
}

TEST(SynthKeyboard, VelocityFollowsTheModeAndNeverReachesZero) {
    KeyboardRig rig;
    auto& k = *rig.keyboard;
    // x = 20 is a C slice of the top region: a white key over the whole height.
    struct Case {
        KeyboardVelocitySetting mode;
        CGFloat y;
        int velocity;
    } cases[] = {
        {KeyboardVelocitySetting::normal, 42, 63},
        {KeyboardVelocitySetting::normal, 21, 31},
        {KeyboardVelocitySetting::inverted, 21, 95},
        {KeyboardVelocitySetting::fixed, 21, 70},
        {KeyboardVelocitySetting::fixed, 80, 70},
        {KeyboardVelocitySetting::normal, 0, 1},         // 0 would be a note-off
        {KeyboardVelocitySetting::inverted, 83.9, 1},
        {KeyboardVelocitySetting::inverted, 0, 127},
    };
    // The fraction is cut off, not rounded: normal at y = 42 is 42 / 84 * 127 = 63.5, giving 63,
    // and inverted at 21 is 127 - 31.75 = 95.25, giving 95. Results under 1 are raised to 1, as
    // for inverted at 83.9, about 0.15.
    for (const auto& c : cases) {
        k.velocitySetting = c.mode;
        auto n = k.noteFromTouchLocation({20, c.y});
        ASSERT_TRUE(n);
        EXPECT_EQ(n->noteVelocity, c.velocity) << int(c.mode) << " at " << c.y;
    }
    // A black key measures against the top region's height.
    k.velocitySetting = KeyboardVelocitySetting::inverted;
    // velocityFromTouch returns the unrounded value; the cut to a whole number shows only in
    // noteFromTouchLocation. Half of 46.2 gives 63.5, whereas measuring against the full 84 would
    // give about 92.
    EXPECT_DOUBLE_EQ(k.velocityFromTouch(61, k.oneOctaveSize.height * k.topKeyHeightRatio / 2), 63.5);
    EXPECT_EQ(keyboardVelocitySettingFromRaw(2), KeyboardVelocitySetting::inverted);
    EXPECT_EQ(keyboardVelocitySettingFromRaw(3), std::nullopt);
}

TEST(SynthKeyboard, TouchesPlayReleaseAndSlide) {
    KeyboardRig rig;
    rig.keyboard->setPolyphonicMode(true);
    // Changing the mode releases whatever is down, so the log is emptied before the first check.
    rig.take();

    // Two fingers on one key: one note-on; the note-off only when the second lifts.
    rig.driver.down({20, 70}, 1);
    rig.driver.down({30, 70}, 2);
    EXPECT_EQ(rig.take(), (std::vector<std::string>{"on 60 70 0"}));
    rig.driver.up({20, 70}, 1);
    EXPECT_TRUE(rig.take().empty());
    rig.driver.up({30, 70}, 2);
    EXPECT_EQ(rig.take(), (std::vector<std::string>{"off 60 0"}));

    // A slide starts the new key before it stops the old one.
    rig.driver.down({20, 70}, 1);
    rig.driver.move({90, 70}, 1);
    // D is found by (90 - 1) / 68 = key 1. In polyphonic mode the two notes overlap for a moment;
    // the monophonic test below expects the opposite order.
    EXPECT_EQ(rig.take(), (std::vector<std::string>{"on 60 70 0", "on 62 70 0", "off 60 0"}));
    rig.driver.move({95, 70}, 1);
    EXPECT_TRUE(rig.take().empty()) << "moving within a key";
    rig.driver.move({95, 200}, 1);  // off the keyboard
    // y = 200 lies below the view, so the touch no longer maps to a note and its key is released
    // while the finger is still down. The later lift then has nothing left to send.
    EXPECT_EQ(rig.take(), (std::vector<std::string>{"off 62 0"}));
    rig.driver.up({95, 200}, 1);
    EXPECT_TRUE(rig.take().empty());
    EXPECT_TRUE(rig.keyboard->onKeys.empty());
    EXPECT_TRUE(rig.keyboard->touchedNotes.empty());

    // The mouse plays the same way.
    rig.driver.down({20, 70});
    rig.driver.move({90, 70});
    rig.driver.up({90, 70});
    EXPECT_EQ(rig.take(), (std::vector<std::string>{"on 60 70 0", "on 62 70 0", "off 60 0", "off 62 0"}));
}

TEST(SynthKeyboard, MonophonicReleasePressesTheHeldKeyAgain) {
    KeyboardRig rig;  // monophonic by default
    rig.driver.down({20, 70}, 1);
    rig.driver.down({90, 70}, 2);
    // With one voice the old note stops before the new one starts, so two notes never sound
    // together.
    EXPECT_EQ(rig.take(), (std::vector<std::string>{"on 60 70 0", "off 60 0", "on 62 70 0"}));
    rig.driver.up({90, 70}, 2);
    // Finger 1 has rested on C all along. Lifting finger 2 sounds C again with a fresh note-on,
    // without a new touch.
    EXPECT_EQ(rig.take(), (std::vector<std::string>{"off 62 0", "on 60 70 0"}));
    rig.driver.up({20, 70}, 1);
    EXPECT_EQ(rig.take(), (std::vector<std::string>{"off 60 0"}));
}

TEST(SynthKeyboard, HoldModeLatchesKeys) {
    KeyboardRig rig;
    rig.keyboard->setPolyphonicMode(true);
    rig.keyboard->holdMode = true;
    rig.driver.tap({20, 70}, 1);
    rig.driver.tap({90, 70}, 1);
    EXPECT_EQ(rig.take(), (std::vector<std::string>{"on 60 70 0", "on 62 70 0"})) << "lifting sends nothing";
    rig.driver.tap({20, 70}, 1);
    EXPECT_EQ(rig.take(), (std::vector<std::string>{"off 60 0"})) << "a second press turns the key off";
    // D is still latched from the tap above, so this press turns it off at once. The cancel must
    // not toggle it back on or send a second note-off.
    rig.driver.down({90, 70}, 1);
    rig.driver.window()->cancelAllTouches();
    EXPECT_EQ(rig.take(), (std::vector<std::string>{"off 62 0"})) << "the press toggled it; the cancel keeps it";
    EXPECT_TRUE(rig.keyboard->onKeys.empty());
}

TEST(SynthKeyboard, MIDIHighlightsModeChangesAndAllNotesOff) {
    KeyboardRig rig;
    auto& k = *rig.keyboard;

    // Polyphonic: a highlight lights the key and reports nothing.
    k.setPolyphonicMode(true);
    k.pressAdded(64, 127, false);
    k.pressAdded(200, 127, false);  // not shown, still down
    EXPECT_TRUE(rig.take().empty());
    // Note 200 is above the MIDI range and off the visible keys, yet it is kept in onKeys, so a
    // later release of all keys must cover it as well.
    EXPECT_EQ(k.onKeys, (std::set<std::uint8_t>{64, 200}));
    k.pressRemoved(64, nullptr, false);
    k.pressRemoved(65, nullptr, true);  // not down: ignored
    EXPECT_TRUE(rig.take().empty());

    // Setting polyphonicMode, to either value, releases everything.
    k.pressAdded(60, 90, true);
    rig.take();
    k.setPolyphonicMode(true);
    // The release reports note 200 although its press was silent: releasing everything ignores how
    // a key came to be down. The keys go in ascending order.
    EXPECT_EQ(rig.take(), (std::vector<std::string>{"off 60 0", "off 200 0"}));
    k.pressAdded(60, 90, true);
    k.setPolyphonicMode(false);
    EXPECT_EQ(rig.take(), (std::vector<std::string>{"on 60 90 0", "off 60 0"}));

    // Monophonic: a highlight still releases the other keys with note-offs.
    k.pressAdded(60, 90, true);
    k.pressAdded(64, 127, false);
    // The silent press of 64 suppresses only its own note-on. The note-off for 60 is still sent,
    // since a listener that heard 60 start would otherwise leave it sounding.
    EXPECT_EQ(rig.take(), (std::vector<std::string>{"on 60 90 0", "off 60 0"}));

    // Hold: a second highlight of a lit key releases it with a note-off.
    k.holdMode = true;
    k.pressAdded(64, 127, false);
    // 64 is still lit from the monophonic step above, so this call toggles it off, and the false
    // argument does not silence that release.
    EXPECT_EQ(rig.take(), (std::vector<std::string>{"off 64 0"}));

    // With nothing down, all-notes-off only redraws.
    EXPECT_TRUE(k.onKeys.empty());
    // Drawing clears the redraw mark left by the earlier presses; otherwise the last check would
    // pass whatever allNotesOff did.
    rig.driver.pump();
    ASSERT_FALSE(k.needsDisplay());
    k.allNotesOff();
    EXPECT_TRUE(rig.take().empty());
    EXPECT_TRUE(k.needsDisplay());

    // Without a delegate the state still changes.
    k.delegate.reset();
    // The listener object itself lives on in the rig; only the keyboard's weak reference is
    // emptied.
    k.holdMode = false;
    k.pressAdded(70, 10, true);
    EXPECT_EQ(k.onKeys, (std::set<std::uint8_t>{70}));
}

TEST(SynthKeyboard, CancelledTouchesReleaseTheirKeys) {
    KeyboardRig rig;
    rig.keyboard->setPolyphonicMode(true);
    rig.driver.down({20, 70}, 1);
    rig.driver.down({90, 70}, 2);
    rig.take();
    // Both touches are cancelled together, and both keys must go, including in touchedNotes. A
    // leftover entry there could affect the next touch, which the tap below checks.
    rig.driver.window()->pointerLeft();
    EXPECT_EQ(rig.take(), (std::vector<std::string>{"off 60 0", "off 62 0"}));
    EXPECT_TRUE(rig.keyboard->onKeys.empty());
    EXPECT_TRUE(rig.keyboard->touchedNotes.empty());
    // The next touch starts clean.
    rig.driver.tap({160, 70}, 3);
    EXPECT_EQ(rig.take(), (std::vector<std::string>{"on 64 70 0", "off 64 0"}));
}

namespace {
// Picks the fills whose bounds match r according to nearRect; a smaller fill lying within r is not
// meant. An empty result means no such fill was drawn, hence the size checks before some uses of
// [0].
std::vector<CGRecordedOperation> fillsInside(const CGRecordingContext& c, const CGRect& r) {
    std::vector<CGRecordedOperation> out;

    for (auto& op : c.operations(CGRecordedOperation::Kind::fill))
        if (nearRect(op.bounds(), r)) out.push_back(op);
    return out;
}
std::vector<std::string> labels(const CGRecordingContext& c) {
    std::vector<std::string> out;
    for (auto& op : c.operations(CGRecordedOperation::Kind::text)) out.push_back(op.text.text);
    return out;
}
// The colour of a pressed key in the dark scheme, and of a pressed black key in the light one too.
const CGColor kDown{0.45998, 0.46062, 0.47960, 1};
// Keys start 68 apart but are filled only 67 wide, so a 1-point strip of the black backing stays
// visible as the border between them.
const CGRect kWhite0{1, 1, 67, 82}, kWhite1{69, 1, 67, 82};
// Slice 3 of octave 0: the left half of C#.
const CGRect kSlice3{1 + 17 * 3 - 2, 1, 21, 84 * 0.55};
}  // namespace

TEST(SynthKeyboard, DrawsKeysInTheSchemeColours) {
    SynthKeyboard k(CGRect{0, 0, 1024, 84});
    auto light = recordDrawing(k);
    auto backing = fillsInside(*light, {0, 0, 476, 84});
    ASSERT_EQ(backing.size(), 1u);
    EXPECT_TRUE(sameColour(backing[0].color(), CGColor::black()));
    ASSERT_EQ(fillsInside(*light, kWhite0).size(), 1u);
    EXPECT_TRUE(sameColour(fillsInside(*light, kWhite0)[0].color(), CGColor::white()));
    // The default colour is stored as 0.0667, not exactly 17 / 255, so this check needs the wider
    // tolerance.
    EXPECT_TRUE(sameColour(fillsInside(*light, kSlice3)[0].color(), CGColor(17 / 255.0, 17 / 255.0, 17 / 255.0, 1), 1e-3));
    EXPECT_EQ(fillsInside(*light, {-1, 1, 21, 84 * 0.55})[0].color().alpha, 0) << "a natural slice is invisible";
    auto texts = light->operations(CGRecordedOperation::Kind::text);
    ASSERT_FALSE(texts.empty());
    EXPECT_TRUE(sameColour(texts[0].text.color, CGColor(130 / 255.0, 130 / 255.0, 135 / 255.0, 1)));
    EXPECT_EQ(texts[0].text.fontName, "AvenirNextCondensed-Regular");
    EXPECT_EQ(texts[0].text.fontSize, 14);
    EXPECT_EQ(light->unbalancedRestores(), 0);

    // The extra key at the right end.
    auto extra = fillsInside(*light, {953, 1, 69.5, 82});
    ASSERT_EQ(extra.size(), 1u);
    EXPECT_TRUE(sameColour(extra[0].color(), CGColor::white()));

    // Dark scheme with C and C# down.
    k.darkMode = true;
    // Setting onKeys directly lights the keys without touches or note calls, so drawing is tested
    // by itself.
    k.onKeys = {60, 61};
    auto dark = recordDrawing(k);
    EXPECT_TRUE(sameColour(fillsInside(*dark, kWhite0)[0].color(), kDown));
    EXPECT_TRUE(sameColour(fillsInside(*dark, kWhite1)[0].color(), CGColor(0.13333, 0.13333, 0.13333, 1)));
    EXPECT_TRUE(sameColour(fillsInside(*dark, kSlice3)[0].color(), kDown));
    // Slice 7, starting at 118, is part of a black key that is not down. In the dark scheme
    // resting black keys are lighter than resting white ones, 0.258 against 0.133 in red.
    EXPECT_TRUE(sameColour(fillsInside(*dark, {1 + 17 * 7 - 2, 1, 21, 84 * 0.55})[0].color(),
                           CGColor(0.25820, 0.27830, 0.29084, 1)));
    EXPECT_TRUE(sameColour(dark->operations(CGRecordedOperation::Kind::text)[0].text.color,
                           CGColor(81 / 255.0, 86 / 255.0, 93 / 255.0, 1)));

    // A custom colour for keys down is used only on white keys.
    k.darkMode = false;
    // C and C# are still in onKeys, so this one drawing shows both results: C takes the red, C#
    // keeps its fixed colour.
    k.keyOnUserColor = UIColor(1, 0, 0, 1);
    auto custom = recordDrawing(k);
    EXPECT_TRUE(sameColour(fillsInside(*custom, kWhite0)[0].color(), CGColor(1, 0, 0, 1)));
    EXPECT_TRUE(sameColour(fillsInside(*custom, kSlice3)[0].color(), kDown));
}

TEST(SynthKeyboard, LabelsFollowTheLabelModeAndFirstOctave) {
    SynthKeyboard k(CGRect{0, 0, 1024, 84});
    k.setFirstOctave(2);
    k.labelMode = 1;
    // Mode 1 labels just the C keys: one for each of the two octaves and one for the extra key.
    EXPECT_EQ(labels(*recordDrawing(k)), (std::vector<std::string>{"C2", "C3", "C4"}));
    k.labelMode = 0;
    EXPECT_TRUE(labels(*recordDrawing(k)).empty());
    k.labelMode = 7;
    EXPECT_TRUE(labels(*recordDrawing(k)).empty());
    k.labelMode = 2;
    auto all = labels(*recordDrawing(k));
    // Mode 2 labels every white key: 2 * 7 + 1 = 15. Index 13 is therefore the last B, and 14 the
    // extra C.
    ASSERT_EQ(all.size(), 15u);
    EXPECT_EQ(all[1], "D2");
    EXPECT_EQ(all[13], "B3");
    k.setFirstOctave(-1);
    EXPECT_EQ(labels(*recordDrawing(k))[0], "C-1");

    // Each label sits 6 points above its key's bottom edge, on one line centred on the key (1 … 68),
    // clipped to the key.
    k.setFirstOctave(3);
    auto rec = recordDrawing(k);
    auto text = rec->operations(CGRecordedOperation::Kind::text)[0];
    // The key's fill runs from y = 1 to 83, so the label's box must end at 77.
    EXPECT_DOUBLE_EQ(text.text.rect.maxY(), 83 - 6);
    EXPECT_NEAR(text.text.rect.midX(), 1 + 67 / 2.0, 1e-9);
    EXPECT_EQ(text.lines.size(), 1u);
    ASSERT_TRUE(text.state.clipBox);

    // Narrow keys draw their labels smaller, on one line, or none below 9 points.
    struct Narrow {
        CGFloat width;
        int octaves;
        bool labelled;
    };
    // Eight octaves need 8 * 7 + 1 = 57 white keys: about 18 points each at width 1024, but only
    // about 5 at 300, where no readable label fits.
    for (const Narrow n : {Narrow{1024, 8, true}, Narrow{300, 8, false}}) {
        SynthKeyboard narrow(CGRect{0, 0, n.width, 84});
        narrow.octaveCount = n.octaves;
        narrow.labelMode = 1;
        const auto texts = recordDrawing(narrow)->operations(CGRecordedOperation::Kind::text);
        EXPECT_EQ(!texts.empty(), n.labelled) << n.width;
        for (const auto& t : texts) {
            EXPECT_EQ(t.lines.size(), 1u) << t.text.text;
            EXPECT_GE(t.text.fontSize, SynthKeyboard::kSmallestLabelPoints) << t.text.text;
        }
    }
}

TEST(SynthKeyboard, ScreenshotsShowPressedKeysInBothSchemes) {
    for (bool dark : {false, true}) {
        KeyboardRig rig;
        rig.keyboard->darkMode = dark;
        rig.keyboard->setPolyphonicMode(true);
        rig.driver.down({20, 70}, 1);    // C
        // (70 - 1) / 17 falls in slice 4, the right half of C#; the drawing tests look at the left
        // half.
        rig.driver.down({70, 10}, 2);    // C#
        rig.driver.pump();
        auto shot = rig.driver.screenshot();
        ASSERT_TRUE(shot);
        const CGColor up = dark ? CGColor(0.13333, 0.13333, 0.13333, 1) : CGColor::white();
        const CGColor whiteDown = dark ? kDown : CGColor(0.78872, 0.78883, 0.78869, 1);
        // y = 50 is just below the dividing line at 46.2, so these samples hit white keys clear of
        // the black ones.
        EXPECT_TRUE(sameColour(pixelAt(*shot, 30, 50), whiteDown, 0.01)) << dark;
        EXPECT_TRUE(sameColour(pixelAt(*shot, 68 + 30, 50), up, 0.01)) << dark;
        // x = 68 lies where the two painted halves of C# overlap, from 67 to 71.
        EXPECT_TRUE(sameColour(pixelAt(*shot, 68, 20), kDown, 0.01)) << dark;
        // Slice 0 is painted from x = -1 but fully transparent, so the backing must still show in
        // the first column.
        EXPECT_TRUE(sameColour(pixelAt(*shot, 0, 20), CGColor::black(), 0.01)) << "the backing shows as border";
        // The images are written to disk only when the environment variable names a folder; the
        // pixel checks run either way.
        if (const char* dir = std::getenv("TESSALINE_SCREENSHOTS"))
            rig.driver.screenshot(std::string(dir) + (dark ? "/keyboard-dark.png" : "/keyboard-light.png"));
    }
}
