/*
 * Lays out a track's notes as coloured child views and animates playback with repeating timers.
 * populateViewNotes() must run before play(), which otherwise returns at once. The cursor timer
 * moves a thin bar one point per tick until it reaches the right edge, then hands over to the
 * scroll timer, which shifts the whole strip left.
 */
#include "brindle/ui/BRMIDITrackView.hpp"

#include "platform/foundation/NSTimer.hpp"

BRMIDITrackView::BRMIDITrackView(CGRect frame) : BRButton(frame) { setupTrackView(); }
BRMIDITrackView::BRMIDITrackView(const NSCoder& coder) : BRButton(coder) { setupTrackView(); }
BRMIDITrackView::BRMIDITrackView(CGRect frame, BRMIDIFile midiFile, std::int64_t trackNumber) : BRButton(frame) {
    setupTrackView();
    midiTrackNoteMap = BRMIDIFileTrackNoteMap::create(std::move(midiFile), trackNumber);
}

void BRMIDITrackView::setupTrackView() {
    setBorderWidth(0);
    setClipsToBounds(true);
}

BRMIDITrackView::~BRMIDITrackView() {
    if (cursorTimer_) cursorTimer_->invalidate();
    if (scrollTimer_) scrollTimer_->invalidate();
}

// At 120 beats a minute this is 60 / (20.8333 * 120) = 60 / 2500 = 0.024 seconds. Without a map
// the tempo is taken as 120.
double BRMIDITrackView::tickInterval() const {
    const double tempo = midiTrackNoteMap ? midiTrackNoteMap->currentTempo() : 120;
    return 60 / ((20.8 + 1.0 / 30) * tempo);
}

void BRMIDITrackView::populateViewNotes() {
    if (!midiTrackNoteMap) return;
    const double H = frame().height();
    const auto range = midiTrackNoteMap->noteRange();
    // One row per pitch in the range; a range of 0 gives a single full-height row instead of a
    // division by zero.
    const double h = range > 0 ? H / double(range) : H;
    collectiveNoteView =
        std::make_shared<UIView>(CGRect{0, 0, midiTrackNoteMap->endOfTrack() * noteZoomConstant, H});
    noteGroupPosition = 0;
    addSubview(collectiveNoteView);
    const auto lo = midiTrackNoteMap->loNote();
    for (const auto& n : midiTrackNoteMap->noteList()) {
        // y grows downwards, so the lowest note sits in the bottom row and higher ones move up by
        // h each.
        auto v = std::make_shared<UIView>(CGRect{noteZoomConstant * n.noteBeginningTime,
                                                 H - h - double(n.noteNum - lo) * h,
                                                 noteZoomConstant * n.noteDuration, h});
        v->setBackgroundColor(highlightedColor());
        collectiveNoteView->addSubview(v);
    }
}

// Needs a view already owned by a shared_ptr, so it cannot be used from a constructor. The weak
// capture keeps the timer from holding the view alive.
std::shared_ptr<NSTimer> BRMIDITrackView::repeat(void (BRMIDITrackView::*tick)()) {
    std::weak_ptr<BRMIDITrackView> weak = std::static_pointer_cast<BRMIDITrackView>(shared_from_this());
    return NSTimer::scheduledTimer(tickInterval(), true, [weak, tick](NSTimer& t) {
        if (auto self = weak.lock())
            ((*self).*tick)();
        else
            t.invalidate();
    });
}

void BRMIDITrackView::play() {
    if (!midiTrackNoteMap || !collectiveNoteView) return;
    stop();
    if (playbackCursorView) playbackCursorView->removeFromSuperview();
    playbackCursorView = std::make_shared<UIView>(CGRect{0, 0, 3, frame().height()});
    playbackCursorView->setBackgroundColor(UIColor::white());
    collectiveNoteView->addSubview(playbackCursorView);
    cursorTimer_ = repeat(&BRMIDITrackView::updateCursor);
}

void BRMIDITrackView::updateCursor() {
    playbackCursorPosition += 1;
    if (!playbackCursorView) return;
    // Tests the position set by the previous tick. In a width of 300 the bar still moves from 296
    // to 297, and the next tick removes it and starts the scroll.
    if (playbackCursorView->frame().origin.x < frame().width() - 3) {
        playbackCursorView->setFrame({playbackCursorPosition, 0, 3, frame().height()});
        return;
    }
    playbackCursorView->removeFromSuperview();
    scrollTimer_ = repeat(&BRMIDITrackView::scrollNotes);
    if (cursorTimer_) cursorTimer_->invalidate();
}

void BRMIDITrackView::scrollNotes() {
    noteGroupPosition -= 1;
    if (!collectiveNoteView) return;
    CGRect f = collectiveNoteView->frame();
    f.origin.x = noteGroupPosition;
    collectiveNoteView->setFrame(f);
}

void BRMIDITrackView::stop() {
    if (cursorTimer_) cursorTimer_->invalidate();
    if (scrollTimer_) scrollTimer_->invalidate();
    cursorTimer_.reset();
    scrollTimer_.reset();
}

void BRMIDITrackView::didMoveToWindow() {
    BRButton::didMoveToWindow();
    // The flag limits the stop to a real departure, so a call made before the view was ever in a
    // window leaves the timers alone.
    if (window()) {
        wasInWindow_ = true;
    } else if (wasInWindow_) {
        wasInWindow_ = false;
        stop();
    }
}
