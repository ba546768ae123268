#pragma once
// A piano-roll strip of one MIDI file track (time to the right, pitch upwards) with a playback
// cursor that runs to the right edge, after which the notes scroll left under it. It is a
// button underneath.
// Decided here: the timers hold the view weakly and end with `stop()`, when the view leaves its
// window, or when it is freed; a second `play()` replaces the cursor and the timers.
#include <memory>

#include "brindle/midi/midifile/BRMIDIFileTrackNoteMap.hpp"
#include "brindle/ui/BRButton.hpp"

class NSTimer;

class BRMIDITrackView : public BRButton {
public:
    BRMIDITrackView(CGRect frame, BRMIDIFile midiFile, std::int64_t trackNumber);
    explicit BRMIDITrackView(CGRect frame);
    explicit BRMIDITrackView(const NSCoder& coder);
    ~BRMIDITrackView() override;

    std::shared_ptr<UIView> playbackCursorView;
    std::shared_ptr<UIView> collectiveNoteView;
    double playbackCursorPosition = 0;
    double noteGroupPosition = 0;
    std::shared_ptr<BRMIDIFileTrackNoteMap> midiTrackNoteMap;
    double noteZoomConstant = 10000;
    const std::shared_ptr<NSTimer>& cursorTimer() const { return cursorTimer_; }
    const std::shared_ptr<NSTimer>& scrollTimer() const { return scrollTimer_; }

    // Seconds per cursor step at the map's tempo.
    double tickInterval() const;
    virtual void populateViewNotes();
    virtual void play();
    virtual void updateCursor();
    void scrollNotes();
    // Ends both timers.
    void stop();
    void didMoveToWindow() override;

private:
    void setupTrackView();
    std::shared_ptr<NSTimer> repeat(void (BRMIDITrackView::*tick)());
    std::shared_ptr<NSTimer> cursorTimer_;
    std::shared_ptr<NSTimer> scrollTimer_;
    bool wasInWindow_ = false;
};
