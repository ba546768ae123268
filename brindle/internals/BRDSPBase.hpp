#pragma once
// Root of every signal kernel. A kernel is owned by its audio unit and driven on the render thread:
// per cycle the unit calls `setBuffers` and then `processWithEvents`, which renders the cycle in
// segments between the sample times of its render events. The virtual operations keep one fixed
// order that every kernel family overrides against, each with a harmless default, so a unit can
// forward any call to any kernel.
//
// Threads: `setParameter`, `start`, `stop` and the table operations come from the thread that
// drives the node while the render thread may run; what crosses is whole 32-bit values (ramp
// targets, the started flag), so the render thread sees the old or the new value.
#include <atomic>
#include <cstdint>

#include "platform/audiotoolbox/AUAudioUnit.hpp"
#include "platform/audiotoolbox/AURenderEvent.hpp"
#include "platform/audiotoolbox/AudioBufferList.hpp"
#include "platform/audiotoolbox/AudioTimeStamp.hpp"

class BRDSPBase {
public:
    BRDSPBase() = default;
    virtual ~BRDSPBase() = default;
    BRDSPBase(const BRDSPBase&) = delete;
    BRDSPBase& operator=(const BRDSPBase&) = delete;

    // Renders buffer indices bufferOffset … bufferOffset + frameCount − 1 of the current buffers;
    // the frame at index k has sample time `now` + k.
    virtual void process(std::uint32_t frameCount, std::uint32_t bufferOffset) = 0;
    virtual void setParameter(AUParameterAddress address, float value, bool immediate);
    virtual float getParameter(AUParameterAddress address);
    virtual void reset() {}
    virtual void clear() {}
    virtual void initializeConstant(float value);
    virtual void setupWaveform(std::uint32_t size);
    virtual void setWaveformValue(std::uint32_t index, float value);
    virtual void setupIndividualWaveform(std::uint32_t waveform, std::uint32_t size);
    virtual void setIndividualWaveformValue(std::uint32_t waveform, std::uint32_t index, float value);
    virtual void trigger() {}
    virtual void triggerFrequencyAmplitude(float frequency, float amplitude);
    virtual void triggerTypeAmplitude(float type, float amplitude);
    virtual void setUpTable(float* table, std::uint32_t size);
    virtual void setPartitionLength(std::int32_t length);
    virtual void initConvolutionEngine() {}
    virtual bool isLooping() { return false; }
    virtual void toggleLooping() {}
    virtual void setTarget(AudioUnit target);
    virtual void addMIDIEvent(std::uint8_t status, std::uint8_t data1, std::uint8_t data2, double beat);
    virtual double reservedQuery() { return 0.0; }
    virtual void setBuffers(AudioBufferList* inBufferList, AudioBufferList* outBufferList);
    virtual void setOutputBuffer(AudioBufferList* outBufferList);
    virtual void init(std::int32_t channelCount, double sampleRate);
    virtual void deinit() {}
    virtual void start() { isStarted.store(true, std::memory_order_relaxed); }
    virtual void stop() { isStarted.store(false, std::memory_order_relaxed); }
    virtual bool isPlaying() { return isStarted.load(std::memory_order_relaxed); }
    virtual bool isSetup() { return isInitialized; }
    virtual void startRamp(AUParameterAddress address, float value, std::uint32_t duration);
    virtual void handleMIDIEvent(const AUMIDIEvent& midiEvent);

    // The render entry: `now` ← the time stamp's sample time (truncated), then the cycle is
    // rendered in segments with the events applied at their times (parameter events start
    // ramps, MIDI events go to `handleMIDIEvent`, others are skipped). `now` stays the sample
    // time of the cycle's first frame throughout.
    void processWithEvents(const AudioTimeStamp* timestamp, AUAudioFrameCount frameCount,
                           const AURenderEvent* events);
    void handleOneEvent(const AURenderEvent* event);

    std::int32_t channelCount = 0;
    double sampleRate = 0;
    AudioBufferList* inBufferListPtr = nullptr;
    AudioBufferList* outBufferListPtr = nullptr;
    bool isInitialized = true;
    std::atomic<bool> isStarted{true};
    std::int64_t now = 0;
};
