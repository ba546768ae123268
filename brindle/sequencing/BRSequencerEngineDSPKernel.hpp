#pragma once
// The step sequencer's render kernel: sends the raw events and notes of each render window to a
// target unit as music-device events, looping over a length in beats at a tempo.
//
// Timing. The kernel renders from the cycle whose first frame is at play position d. It sends
// what lies in its window at offsets counted from d, for the cycle after this one (the target
// hears it one cycle late, see MusicDeviceMIDIEvent): every message reaches the target exactly
// one cycle (F frames) after its position. The first cycle after a start (or a seek) covers
// [d, d + 2F); every later one the next F frames not yet sent, [d + F, d + 2F), at offsets F…2F−1.
// A window that runs past the loop end continues at the start of the next pass; each event and
// note is sent once per pass.
//
// Notes. A note whose note-off falls in the window that starts it is ended there; the others are
// kept (at most kMaximumPlayingNotes; one past that is ended at once and counted) and ended in
// the window holding their end, even across loop ends. `stop`, the end of a non-looping pass and
// `stopPlayingNotes` end every playing note, oldest first. A tempo change keeps the musical
// position and stretches what is left of the playing notes.
//
// Threads. Edits (events, notes, tempo, length, target) run on the caller's threads, one at a
// time under a lock the render thread never takes: they build a new immutable snapshot that the
// render thread takes at its next cycle; a replaced snapshot is freed by a later edit once no
// cycle reads it. Seeks and rewinds (the latest one wins) and requests to stop the playing notes
// reach the render thread through atomics, as do the flags. The render path neither allocates
// nor waits.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "brindle/internals/BRDSPKernel.hpp"
#include "brindle/internals/ParameterRamper.hpp"
#include "brindle/kernels/BROutputBuffered.hpp"
#include "brindle/tables/BRPublishedSnapshot.hpp"
#include "platform/audiotoolbox/AudioUnit.hpp"

struct MIDIEvent {
    std::uint8_t status = 0;
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;
    double beat = 0;
};

struct MIDINote {
    MIDIEvent noteOn;
    MIDIEvent noteOff;
};

class BRSequencerEngineDSPKernel : public BRDSPKernel, public BROutputBuffered {
public:
    static constexpr std::size_t kMaximumPlayingNotes = 512;

    BRSequencerEngineDSPKernel();
    ~BRSequencerEngineDSPKernel() override = default;

    // Keeps the channel count and rate taken from the settings when the kernel was made.
    void init(std::int32_t, double) override {}
    void startRamp(AUParameterAddress address, float value, std::uint32_t duration) override;
    // One render step of `frameCount` frames (the buffer offset is not used).
    void process(std::uint32_t frameCount, std::uint32_t bufferOffset) override;
    void reset();

    // Beats to samples at the tempo: truncated, saturated to 32 bits, NaN as 0.
    std::int32_t beatToSamples(double beat, double tempo) const;

    // Caller's threads.
    double tempo() const { return tempo_.load(std::memory_order_acquire); }
    void setTempo(double bpm);
    double length() const { return length_.load(std::memory_order_acquire); }
    void setLength(double beats);
    double currentPosition() const;
    std::int64_t positionInSamples() const { return position_.load(std::memory_order_acquire); }
    void setTarget(AudioUnit target, std::shared_ptr<ComponentInstanceRecord> keepAlive = nullptr);
    AudioUnit target() const;
    void addMIDIEvent(std::uint8_t status, std::uint8_t data1, std::uint8_t data2, double beat);
    void addMIDINote(std::uint8_t note, std::uint8_t velocity, double beat, double duration, std::uint8_t channel = 0);
    void removeEvent(double beat);
    void removeNote(double beat);
    void clear();
    void stopPlayingNotes();
    void rewind() { seekTo(0.0); }
    void seekTo(double beat);
    // By position; equal positions in the order added.
    std::vector<MIDIEvent> events() const;
    std::vector<MIDINote> notes() const;

    // While one lives, edits collect apart and the render side takes them all at once when the
    // last one ends (so a file of thousands of events is one hand-over, not thousands).
    class EditBatch {
    public:
        explicit EditBatch(BRSequencerEngineDSPKernel& kernel);
        ~EditBatch();
        EditBatch(const EditBatch&) = delete;
        EditBatch& operator=(const EditBatch&) = delete;

    private:
        BRSequencerEngineDSPKernel& kernel_;
    };

    std::atomic<bool> started{false};
    std::atomic<bool> resetted{false};
    std::atomic<bool> seqEnabled{true};
    std::atomic<bool> loopEnabled{true};
    std::atomic<std::int32_t> maximumPlayCount{0};
    std::function<void()> loopCallback;  // stored; nothing calls it
    ParameterRamper startPointRamper{1.0f};

    // Notes ended at once because the playing list was full.
    std::uint64_t droppedNoteCount() const { return droppedNotes_.load(std::memory_order_relaxed); }
    // Render side, for tests between cycles: notes sounding now.
    std::size_t playingNoteCount() const { return playingCount_; }

private:
    struct TimedEvent {
        MIDIEvent event;
        std::int32_t sample = 0;
    };
    struct TimedNote {
        MIDINote note;
        std::int32_t on = 0;
        std::int32_t off = 0;
    };
    struct Snapshot {
        double tempo = 120.0;
        double length = 4.0;
        std::int64_t loopSamples = 0;
        std::vector<TimedEvent> events;  // by position; equal positions in the order added
        std::vector<TimedNote> notes;    // by note-on position, likewise
        AudioUnit target = nullptr;
        std::shared_ptr<ComponentInstanceRecord> keepAlive;
    };
    struct Playing {
        std::int64_t offClock = 0;  // render clock of the note-off
        std::uint8_t status = 0, note = 0, velocity = 0;
    };

    template <class Change>
    void edit(Change&& change);
    void retime(Snapshot& s) const;
    std::int64_t loopPosition(std::int64_t p, std::int64_t loop) const;
    double positionInBeats(std::int64_t p, std::int64_t loop, double tempo) const;

    // Render side.
    void render(const Snapshot& s, std::int64_t frames);
    void send(const Snapshot& s, std::uint8_t status, std::uint8_t d1, std::uint8_t d2, std::int64_t offset) const;
    // `windowEnd` is the window's end as an offset from the cycle's first frame.
    void startNote(const Snapshot& s, const TimedNote& n, std::int64_t offset, std::int64_t windowEnd);
    void endPlayingNotes(const Snapshot& s, std::int64_t offset);
    void applyTempo(const Snapshot& s);

    BRPublishedSnapshot<Snapshot> snapshot_;
    std::mutex batchMutex_;
    int batchDepth_ = 0;
    std::unique_ptr<Snapshot> staged_;
    std::atomic<double> seekBeat_{0};
    std::atomic<std::uint32_t> seekSerial_{0};
    std::atomic<std::uint32_t> stopNotesSerial_{0};
    std::atomic<double> tempo_{120.0};
    std::atomic<double> length_{4.0};
    std::atomic<std::int64_t> position_{0};
    std::atomic<std::uint32_t> positionEpoch_{0};  // raised by every write from a caller
    std::atomic<std::uint64_t> droppedNotes_{0};

    // Render thread only.
    std::array<Playing, kMaximumPlayingNotes> playing_{};
    std::size_t playingCount_ = 0;
    std::int64_t p_ = 0;          // play position, samples
    std::int64_t clock_ = 0;      // frames rendered while playing
    std::int64_t nextUnsent_ = 0; // first position (same frame as p_) not yet sent
    bool wasPlaying_ = false;
    double renderTempo_ = 120.0;
    std::int64_t renderLoop_ = 0;
    std::uint32_t seekSeen_ = 0;
    std::uint32_t stopNotesSeen_ = 0;
};
