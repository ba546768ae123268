/*
 * Drives the keyboard view and the multitouch recognizer with simulated fingers and compares the
 * calls their delegates receive, in order, with expected lists. Most checks are tables of short
 * step sequences, where a letter picks the action and a finger number tells the touches apart. The
 * keyboard tests share a fixture that shows a 1024 by 84 view, while the recognizer tests build a
 * plain view of their own. The table loops reuse one view, so they clear fingers and state between
 * cases.
 */
#include "brindle/ui/BRKeyboardView.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brindle/ui/MultitouchGestureRecognizer.hpp"
#include "platform/coregraphics/CGImage.hpp"
#include "platform/foundation/OSLog.hpp"
#include "platform/testing/UITestDriver.hpp"

namespace {
// Keeps on and off messages in one list, so the tests can check their order as well as their
// number.
struct Log : BrindleUI::BRKeyboardDelegate {
    std::vector<std::string> events;
    void noteOn(std::uint8_t n) override { events.push_back("on " + std::to_string(n)); }
    void noteOff(std::uint8_t n) override { events.push_back("off " + std::to_string(n)); }
};

class Keyboard : public ::testing::Test {
protected:
    void SetUp() override {
        kb = std::make_shared<BRKeyboardView>(CGRect{0, 0, 1024, 84});
        // The view holds its delegate weakly; the fixture's log member keeps it alive.
        kb->delegate = log;
        driver.show(std::static_pointer_cast<UIView>(kb));  // the first draw sizes the octaves
    }
    UITestDriver driver{{1024, 84}};
    std::shared_ptr<Log> log = std::make_shared<Log>();
    std::shared_ptr<BRKeyboardView> kb;
};

TEST_F(Keyboard, OctaveRuleAndNotesUnderPoints) {
    EXPECT_EQ(kb->oneOctaveSize(), (CGSize{476, 84}));
    struct Case {
        CGPoint at;
        std::optional<std::uint8_t> note;
    };
    // A white key is 476 / 7 = 68 wide and a top slice 17. The closing key starts at 1 + 2 * 476 =
    // 953, so that point is the first to give 96, and x = 0, left of the offset, still counts as
    // the first C.
    const Case cases[] = {
        {{10, 70}, 72},    {{60.5, 20}, 73},  {{1010, 20}, 96}, {{1021, 70}, 96},  // closing key: its C only
        {{953, 70}, 96},   {{476 + 10, 70}, 84}, {{0, 70}, 72},  {{1030, 20}, std::nullopt},
        {{500, -1}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at.x);
        EXPECT_EQ(kb->noteFromTouchLocation(c.at), c.note);
    }
    // Before any draw the octave size is 0 × 0: no note.
    BRKeyboardView fresh(CGRect{0, 0, 1024, 84});
    EXPECT_EQ(fresh.noteFromTouchLocation({10, 70}), std::nullopt);
    // This constructor works out the octave size itself, so the same point gives a note without a
    // draw.
    BRKeyboardView sized(1024, 84, 4, 2, true);
    EXPECT_EQ(sized.noteFromTouchLocation({10, 70}), 72);
    EXPECT_TRUE(sized.polyphonicMode());
}

TEST_F(Keyboard, TouchSequencesReportWhatStartsAndStopsSounding) {
    // At y = 70 the points lie below the black keys, which end at 46.2. The white keys C, D and E
    // start at x = 1, 69 and 137.
    const CGPoint C{10, 70}, D{80, 70}, E{150, 70}, off{500, -50};
    // For 'p' the finger field carries the note number, as in {'p', {}, 79}.
    struct Step {
        char what;  // d(own), m(ove), u(p), p(rogrammatic on), o (mode switch to polyphonic)
        CGPoint at;
        int finger;
    };
    struct Case {
        const char* name;
        bool polyphonic;
        std::vector<Step> steps;
        std::vector<std::string> expected;
    };
    // Lighting 79 from code logs nothing, yet the mode switch logs its off. That switch walks an
    // ordered set, so 72 is reported before 79. In the monophonic case E replaces C with the off
    // first, and lifting E brings back C, which is still held.
    const Case cases[] = {
        {"two fingers on one key", true, {{'d', C, 1}, {'d', C, 2}, {'u', C, 1}, {'u', C, 2}}, {"on 72", "off 72"}},
        {"slide: on before off", true, {{'d', C, 1}, {'m', D, 1}, {'u', D, 1}}, {"on 72", "on 74", "off 72", "off 74"}},
        {"slide off the keyboard", true, {{'d', C, 1}, {'m', off, 1}, {'u', off, 1}}, {"on 72", "off 72"}},
        {"mono replacement and re-press of the highest held", false,
         {{'d', C, 1}, {'d', E, 2}, {'u', E, 2}, {'u', C, 1}},
         {"on 72", "off 72", "on 76", "off 76", "on 72", "off 72"}},
        {"programmatic key survives touches", true,
         {{'p', {}, 79}, {'d', C, 1}, {'u', C, 1}, {'d', D, 1}, {'u', off, 1}}, {"on 72", "off 72", "on 74", "off 74"}},
        {"mode switch releases all", true, {{'p', {}, 79}, {'d', C, 1}, {'o', {}, 0}}, {"on 72", "off 72", "off 79"}},
        {"mouse glide released anywhere", true, {{'d', C, 0}, {'m', D, 0}, {'m', E, 0}, {'u', off, 0}},
         {"on 72", "on 74", "off 72", "on 76", "off 74", "off 76"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Goes over a copy because programmaticNoteOff() erases from the set being read.
        for (auto n : std::vector<std::uint8_t>(kb->programmaticOnKeys().begin(), kb->programmaticOnKeys().end()))
            kb->programmaticNoteOff(n);
        // Setting the mode can itself log off messages, so the log is cleared only afterwards.
        kb->setPolyphonicMode(c.polyphonic);
        log->events.clear();
        for (const auto& s : c.steps) {
            switch (s.what) {
                case 'd': driver.down(s.at, s.finger); break;
                case 'm': driver.move(s.at, s.finger); break;
                case 'u': driver.up(s.at, s.finger); break;
                case 'p': kb->programmaticNoteOn(std::uint8_t(s.finger)); break;
                case 'o': kb->setPolyphonicMode(true); break;
            }
        }
        EXPECT_EQ(log->events, c.expected);
        // The first letter of the name selects the one case that leaves 79 lit. Another case whose
        // name starts with p would land in this branch too.
        if (c.name[0] == 'p') {
            EXPECT_EQ(kb->onKeys(), (std::set<std::uint8_t>{79}));
        } else {
            EXPECT_TRUE(kb->onKeys().empty());  // nothing stays lit
        }
        // Some cases end with a finger still down, such as the mode switch. Lifting them here, off
        // the keys, keeps them out of the next case.
        for (int f = 0; f < 3; ++f) driver.up(off, f);
    }
}

// Unlit keys are white or black, with red equal to green, so a gap between the two means can only
// come from the red key. Key 72 is about a fifteenth of the width, enough to pass the 0.02 limit.
TEST_F(Keyboard, LitKeyDiffersOnScreen) {
    driver.pump();
    auto before = measureContent(*driver.screenshot());
    kb->programmaticNoteOn(72);
    driver.pump();
    auto lit = measureContent(*driver.screenshot());
    EXPECT_GT(lit.meanRed - lit.meanGreen, 0.02);
    EXPECT_LT(before.meanRed - before.meanGreen, 0.001);
}

// MARK: multitouch recognizer

struct Calls : MultitouchGestureRecognizerDelegate {
    std::vector<std::string> log;
    std::vector<UITouch*> order;  // first touch seen gets number 1
    // Numbers touches by the order in which the delegate first sees them, so the expected lists do
    // not depend on finger numbers.
    std::string id(UITouch& t) {
        auto it = std::find(order.begin(), order.end(), &t);
        // push_back() may move the storage and leave the iterator invalid, so it is taken again
        // from the end.
        if (it == order.end()) order.push_back(&t), it = order.end() - 1;
        return std::to_string(it - order.begin() + 1);
    }
    void touchDidBegin(MultitouchGestureRecognizer&, UITouch& t) override { log.push_back("begin " + id(t)); }
    void touchDidMove(MultitouchGestureRecognizer&, UITouch& t) override { log.push_back("move " + id(t)); }
    void touchDidCancel(MultitouchGestureRecognizer&, UITouch& t) override { log.push_back("cancel " + id(t)); }
    void touchDidEnd(MultitouchGestureRecognizer&, UITouch& t) override { log.push_back("end " + id(t)); }
};

// Overrides a single callback, which compiles only because the others have default bodies.
struct OnlyBegin : MultitouchGestureRecognizerDelegate {
    int begins = 0;
    void touchDidBegin(MultitouchGestureRecognizer&, UITouch&) override { ++begins; }
};

TEST(Multitouch, TrackedTouchesFollowModeCapacityAndSustain) {
    UITestDriver driver({200, 100});
    auto view = std::make_shared<UIView>(CGRect{0, 0, 200, 100});
    view->setMultipleTouchEnabled(true);
    driver.show(view);
    using M = MultitouchGestureRecognizer::Mode;
    struct Step {
        char what;  // d, m, u, c(ancel all), n (count = finger), s (sustain off)
        int finger;
    };
    struct Case {
        const char* name;
        M mode;
        int count;
        bool sustain;
        std::vector<Step> steps;
        std::vector<std::string> expected;
    };
    // With sustain on, lifting logs a move and the end waits: in the first case until touch 2
    // begins, in another until sustain goes off, where a second switch-off adds nothing. Over a
    // limit of 2, a queue ends touch 1 to admit touch 3, while a stack ignores touch 3. Lowering
    // the limit to 1 ends 1 and 2 in a queue, but 3 and 2 in a stack.
    const Case cases[] = {
        {"defaults", M::stack, 0, true, {{'d', 1}, {'u', 1}, {'d', 2}}, {"begin 1", "move 1", "end 1", "begin 2"}},
        {"queue 2, three fingers", M::queue, 2, false, {{'d', 1}, {'d', 2}, {'d', 3}, {'m', 1}},
         {"begin 1", "begin 2", "end 1", "begin 3"}},
        {"stack 2, three fingers", M::stack, 2, false, {{'d', 1}, {'d', 2}, {'d', 3}, {'u', 3}},
         {"begin 1", "begin 2"}},
        {"lower count, queue", M::queue, 0, false, {{'d', 1}, {'d', 2}, {'d', 3}, {'n', 1}},
         {"begin 1", "begin 2", "begin 3", "end 1", "end 2"}},
        {"lower count, stack", M::stack, 0, false, {{'d', 1}, {'d', 2}, {'d', 3}, {'n', 1}},
         {"begin 1", "begin 2", "begin 3", "end 3", "end 2"}},
        {"count 0 keeps all", M::stack, 0, false, {{'d', 1}, {'d', 2}, {'d', 3}, {'n', 0}},
         {"begin 1", "begin 2", "begin 3"}},
        {"sustain off releases held", M::stack, 0, true, {{'d', 1}, {'u', 1}, {'s', 0}, {'s', 0}},
         {"begin 1", "move 1", "end 1"}},
        {"no sustain", M::stack, 0, false, {{'d', 1}, {'m', 1}, {'u', 1}}, {"begin 1", "move 1", "end 1"}},
        {"cancel", M::stack, 0, true, {{'d', 1}, {'c', 0}}, {"begin 1", "cancel 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new recorder and recognizer for each case restart the touch numbers at 1.
        auto calls = std::make_shared<Calls>();
        auto r = std::make_shared<MultitouchGestureRecognizer>();
        r->mode = c.mode;
        r->setCount(c.count);
        r->setSustain(c.sustain);
        r->delegate = calls;
        view->addGestureRecognizer(r);
        for (const auto& s : c.steps) {
            // Spreads the fingers out: finger 3 sits at x = 60, and a move shifts it to 65.
            const CGPoint at{20.0 * s.finger, 20};
            switch (s.what) {
                case 'd': driver.down(at, s.finger); break;
                case 'm': driver.move({at.x + 5, at.y}, s.finger); break;
                case 'u': driver.up(at, s.finger); break;
                case 'c': driver.window()->cancelAllTouches(), driver.pump(); break;
                case 'n': r->setCount(s.finger); break;
                case 's': r->setSustain(false); break;
            }
        }
        // Compared before the fingers are lifted, so the clean-up adds nothing to the checked log.
        EXPECT_EQ(calls->log, c.expected);
        for (int f = 0; f < 4; ++f) driver.up({20.0 * f, 20}, f);
        view->removeGestureRecognizer(r);
    }
}

TEST(Multitouch, StateCentroidAndPartialDelegates) {
    UITestDriver driver({200, 100});
    auto view = std::make_shared<UIView>(CGRect{0, 0, 200, 100});
    view->setMultipleTouchEnabled(true);
    driver.show(view);
    auto r = std::make_shared<MultitouchGestureRecognizer>();
    EXPECT_EQ(r->centroid(), std::nullopt);  // no view
    auto partial = std::make_shared<OnlyBegin>();
    r->delegate = partial;
    view->addGestureRecognizer(r);
    using S = MultitouchGestureRecognizer::MultitouchState;
    EXPECT_EQ(r->multitouchState(), S::ready);
    EXPECT_EQ(r->centroid(), std::nullopt);
    driver.down({0, 0}, 1);
    driver.down({100, 50}, 2);
    EXPECT_EQ(r->multitouchState(), S::live);
    // The mean of (0, 0) and (100, 50).
    EXPECT_EQ(r->centroid(), (CGPoint{50, 25}));
    driver.up({0, 0}, 1);
    driver.up({100, 50}, 2);
    // Sustain was never set here, so this relies on its being on by default. Both fingers are up,
    // yet the state returns to ready only once sustain is switched off.
    EXPECT_EQ(r->multitouchState(), S::sustained);
    EXPECT_EQ(partial->begins, 2);
    r->setSustain(false);
    EXPECT_EQ(r->multitouchState(), S::ready);
}

}  // namespace
