/*
 * Follows one track view through layout, cursor movement, scrolling and release, moving time
 * forward with the test driver. The steps build on each other: later positions count on the ticks
 * already spent.
 */
#include "brindle/ui/BRMIDITrackView.hpp"

#include <gtest/gtest.h>

#include "brindle/midi/testing/MIDIFileBytes.hpp"
#include "platform/foundation/NSTimer.hpp"
#include "platform/testing/UITestDriver.hpp"

namespace {
// Note 60 for beat 0–1, note 71 for beat 1–3, at 480 ticks a beat.
BRMIDIFile twoNotes() {
    MIDIFileBytes body{0x00, 0x90, 0x3C, 0x64, 0x83, 0x60, 0x80, 0x3C, 0x00, 0x00, 0x90, 0x47,
                       0x64, 0x87, 0x40, 0x80, 0x47, 0x00, 0x00, 0xFF, 0x2F, 0x00};
    return BRMIDIFile(writeMIDIFile("track-view.mid", joined({midiHeader(0, 1, 480), midiTrack(body)})));
}

TEST(MIDITrackView, NotesCursorAndScrolling) {
    UITestDriver driver({300, 120});
    auto view = std::make_shared<BRMIDITrackView>(CGRect{0, 0, 300, 120}, twoNotes(), 0);
    EXPECT_EQ(view->borderWidth(), 0);
    view->populateViewNotes();
    ASSERT_TRUE(view->collectiveNoteView);
    const auto& notes = view->collectiveNoteView->subviews();
    // Counted before play(), which adds the cursor to the same parent view.
    ASSERT_EQ(notes.size(), 2u);
    const double beat = 10000.0 / 480;
    // Pitches 60 to 71 make 12 rows of 120 / 12 = 10. Note 60 starts at 120 - 10 = 110, and note
    // 71, eleven rows higher, at 0.
    EXPECT_EQ(notes[0]->frame(), (CGRect{0, 110, beat, 10}));
    EXPECT_NEAR(notes[1]->frame().origin.x, beat, 1e-9);
    EXPECT_NEAR(notes[1]->frame().width(), 2 * beat, 1e-9);
    EXPECT_EQ(notes[1]->frame().origin.y, 0);
    EXPECT_EQ(notes[0]->backgroundColor(), view->highlightedColor());
    EXPECT_NEAR(view->tickInterval(), 0.024, 1e-12);

    driver.show(std::static_pointer_cast<UIView>(view));
    view->play();
    view->play();  // replaces the timers rather than adding more
    auto first = view->cursorTimer();
    // The extra 0.001 puts the clock just past the hundredth tick, so rounding in the later
    // advances cannot lose one.
    driver.advance(0.024 * 100 + 0.001);
    EXPECT_EQ(view->playbackCursorPosition, 100);
    EXPECT_EQ(view->playbackCursorView->frame().origin.x, 100);
    // 100 + 197 = 297, which is the width of 300 less the cursor's 3.
    driver.advance(0.024 * 197);
    EXPECT_EQ(view->playbackCursorView->frame().origin.x, 297);
    EXPECT_FALSE(view->scrollTimer());
    driver.advance(0.024);  // at the edge: the cursor goes, the strip starts to scroll
    EXPECT_FALSE(first->isValid());
    ASSERT_TRUE(view->scrollTimer());
    EXPECT_EQ(view->playbackCursorView->superview(), nullptr);
    driver.advance(0.024 * 10);
    EXPECT_EQ(view->collectiveNoteView->frame().origin.x, -10);

    // A copy of the pointer, because stop() clears the view's own and the timer could not be
    // checked afterwards.
    auto scroll = view->scrollTimer();
    view->stop();
    EXPECT_FALSE(scroll->isValid());
    driver.advance(0.1);
    EXPECT_EQ(view->collectiveNoteView->frame().origin.x, -10);

    // Leaving the window ends a running cursor; nothing holds the view once released.
    view->play();
    auto cursor = view->cursorTimer();
    view->removeFromSuperview();
    EXPECT_FALSE(cursor->isValid());
    std::weak_ptr<BRMIDITrackView> weak = view;
    // Playing outside a window starts a timer again, so the release below happens with one still
    // running.
    view->play();
    view.reset();
    EXPECT_TRUE(weak.expired());
    // Passes several tick intervals after the view is gone, to show that no timer still calls into
    // it.
    driver.advance(0.1);
}

}  // namespace
