#pragma once
// The core the oscillator banks and the filter synths share: one voice slot per MIDI note number
// (no stealing), a newest-first list of sounding voices, parameters by address with a ramp each,
// and the render skeleton (voices summed, the sum halved, written to the first two buffers the
// host gives; a mono list gets the one sum).
//
// Threads: notes, direct sets, resets and wave tables may come from any thread while the kernel
// renders. They travel through a fixed-capacity lock-free queue, atomics and table slots, and the
// render thread applies them at the start of its next segment, so nothing a control thread does
// touches the voice list. MIDI and ramp events arrive on the render thread itself.
//
// Decided here: a ramp advances by each segment's frame count (its value is taken once per
// segment), so it lasts its length in samples at any cycle size; the vibrato and LFO phase is
// 2π · rate · n / sampleRate over a frame counter that advances by the frame count, so the
// modulation is continuous across cycles.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>

#include "brindle/internals/ParameterRamper.hpp"
#include "brindle/kernels/BROutputBuffered.hpp"
#include "brindle/kernels/BRSoundpipeKernel.hpp"
#include "brindle/kernels/synths/BRVoiceTableSlot.hpp"
#include "brindle/samplers/BRVoiceEventQueue.hpp"
#include "platform/audiotoolbox/AUParameter.hpp"
#include "platform/soundpipe/sp_adsr.hpp"

// One row of a polyphonic unit's parameter table.
struct BRPolyParameter {
    const char* identifier;
    const char* name;
    AUParameterAddress address;
    AUValue treeMin, treeMax;
    AudioUnitParameterUnit unit;
    AudioUnitParameterOptions flags;
    AUValue initial;
    AUValue kernelMin, kernelMax;  // the tree and ramp paths
    AUValue setterMin, setterMax;  // the unit's direct setters
};

// Readable, writable and the flag bit 22 that the first four parameters carry.
inline constexpr AudioUnitParameterOptions kBRPolyEnvelopeFlags =
    kAudioUnitParameterFlag_IsReadable | kAudioUnitParameterFlag_IsWritable | kAudioUnitParameterFlag_DisplayLogarithmic;

class BRPolyphonicKernel;

// What the whole segment shares: per-frame modulation, null where it is flat.
struct BRPolySegment {
    const float* vibrato = nullptr;     // pitch factor per frame
    const float* lfoCutoff = nullptr;   // filter synths: the cutoff after the LFO, per frame
    float cutoff = 0;                   // the same when the LFO is flat
};

// A note slot: its place on the list, its stage and gate, and its amplitude envelope.
struct BRPolyVoice {
    enum Stage : std::int32_t { idle = 0, held = 1, releasing = 2 };
    static constexpr int kMaxTables = 4;

    explicit BRPolyVoice(BRPolyphonicKernel* owner);
    virtual ~BRPolyVoice();
    BRPolyVoice(const BRPolyVoice&) = delete;
    BRPolyVoice& operator=(const BRPolyVoice&) = delete;

    // Member part of a start from idle: the modules are made ready (the tables are bound).
    virtual void init() = 0;
    // Member part of a start or restart with a velocity.
    virtual void start(float frequency, std::uint8_t velocity) = 0;
    // Adds the note's frames to `mix` and leaves its last amplitude-envelope output in ampLevel.
    virtual void run(std::uint32_t frames, float* mix, const BRPolySegment& segment) = 0;
    virtual void clear();

    BRPolyVoice* nextNote = nullptr;
    BRPolyVoice* prevNote = nullptr;
    BRPolyphonicKernel* owner;
    std::int32_t stage = idle;
    float gate = 0;
    float ampLevel = 0;
    float frequency = 0;  // the note's unbent frequency
    std::uint8_t velocity = 0;
    sp_adsr* ampEnvelope = nullptr;
    BRVoiceTable* tables[kMaxTables] = {};
};

class BRPolyphonicKernel : public BRSoundpipeKernel, public BROutputBuffered {
public:
    static constexpr int kNotes = 128;
    static constexpr int kAddresses = 32;
    static constexpr std::uint32_t kChunk = 512;

    // `parameters` in tree order; `tableCount` wave tables (0, 1 or 4).
    BRPolyphonicKernel(std::span<const BRPolyParameter> parameters, int tableCount);
    ~BRPolyphonicKernel() override;

    std::span<const BRPolyParameter> parameters() const { return parameters_; }
    const BRPolyParameter* parameterAt(AUParameterAddress address) const;

    // Any thread.
    void setParameter(AUParameterAddress address, AUValue value);
    AUValue getParameter(AUParameterAddress address) const;
    // The value sounds from the next segment on, with no ramp (not clamped here).
    void setImmediate(AUParameterAddress address, AUValue value);
    void startNote(std::uint8_t note, std::uint8_t velocity);
    void startNote(std::uint8_t note, std::uint8_t velocity, float frequency);
    void stopNote(std::uint8_t note);
    void requestReset() { resetRequested_.store(true, std::memory_order_release); }
    bool isSetUp() const { return resetted_.load(std::memory_order_acquire); }
    std::uint64_t droppedNoteCount() const { return events_.overflowCount(); }

    // Control thread: a negative size is refused.
    void setupWaveform(std::uint32_t table, std::int32_t size);
    void setWaveformValue(std::uint32_t table, std::uint32_t index, float value);
    const BRVoiceTableSlot* tableSlot(std::uint32_t table) const;

    // Render thread, or the control thread while no render runs.
    void init(std::int32_t channelCount, double sampleRate) override;
    virtual void reset();
    void process(std::uint32_t frameCount, std::uint32_t bufferOffset) override;
    void startRamp(AUParameterAddress address, float value, std::uint32_t duration) override;
    void handleMIDIEvent(const AUMIDIEvent& event) override;

    // State, as the render thread leaves it between segments.
    float value(AUParameterAddress address) const { return values_[address]; }
    const float* values() const { return values_; }
    const BRPolyVoice* firstActiveNote() const { return firstActiveNote_; }
    std::int32_t activeNoteCount() const { return activeNoteCount_; }
    const BRPolyVoice& noteState(int note) const { return *noteStates_[note]; }
    std::uint64_t frameCounter() const { return frameCounter_; }

    static float equalTemperedFrequency(int note);

    // Voices bind the tables of their kernel's slots when they start.
    BRVoiceTableSlot& slot(int table) { return tableSlots_[table]; }
    int tableCount() const { return tableCount_; }

protected:
    // Members fill every slot from their constructor.
    void setVoice(int note, std::unique_ptr<BRPolyVoice> voice) { noteStates_[note] = std::move(voice); }
    BRPolyVoice& voiceAt(int note) { return *noteStates_[note]; }
    // Modulation shared by all voices of a chunk of `frames` starting at the frame counter.
    virtual void prepare(std::uint32_t frames, BRPolySegment& segment) = 0;
    // out[i] = 2^(depth · sin(2π · rate · (counter + i) / sampleRate)); false (out untouched)
    // when depth or rate is 0, where the factor is exactly 1.
    bool fillModulation(float* out, std::uint32_t frames, float rate, float depth) const;

    float values_[kAddresses] = {};

private:
    struct Ramp {
        std::unique_ptr<ParameterRamper> ramper;
        const BRPolyParameter* row = nullptr;
    };

    void noteOn(int note, std::uint8_t velocity, float frequency);
    void allNotesOff();
    void unlink(BRPolyVoice* voice);
    void applyPending();
    void render(std::uint32_t frames, float* const* outs, std::uint32_t outCount);

    std::span<const BRPolyParameter> parameters_;
    std::array<Ramp, kAddresses> ramps_;
    std::array<std::unique_ptr<BRPolyVoice>, kNotes> noteStates_;
    BRPolyVoice* firstActiveNote_ = nullptr;
    std::int32_t activeNoteCount_ = 0;
    std::uint64_t frameCounter_ = 0;
    std::atomic<bool> resetted_{false};
    std::atomic<bool> resetRequested_{false};
    BRVoiceEventQueue events_;
    std::atomic<float> immediateValues_[kAddresses];
    std::atomic<std::uint32_t> immediateMask_{0};
    int tableCount_;
    std::unique_ptr<BRVoiceTableSlot[]> tableSlots_;
    std::array<float, kChunk> mix_{};

};
