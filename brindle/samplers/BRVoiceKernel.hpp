#pragma once
// The part the sampler and synth kernels share: addressed settings, some behind linear ramps, the
// last address being the ramp duration; notes, pedal and muting through a BRVoiceEventQueue; and
// rendering in the engine's 16-frame chunks, the ramps read into the engine before each chunk and
// the engine writing two channels (a mono output gets the left one).
//
// Threads:
// - A setting crosses as its latest value (BRLatestValues): the render thread takes up what
//   changed before each segment. While render resources are not allocated nothing renders, and
//   the setting thread applies it to the engine at once.
// - A ramped setting crosses as its ramp's atomic target.
// - Reading a setting gives the value last set, at once.
#include <array>
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <mutex>

#include "brindle/internals/BRDSPBase.hpp"
#include "brindle/internals/BRLinearParameterRamp.hpp"
#include "brindle/samplers/BRLatestValues.hpp"
#include "brindle/samplers/BRVoiceEventQueue.hpp"
#include "brindle/samplers/core/ChunkGrid.hpp"

class BRVoiceKernel : public BRDSPBase, protected BrindleCore::ChunkSource {
public:
    static constexpr unsigned chunkSize = 16;
    static constexpr std::size_t maxAddresses = 64;
    static constexpr std::size_t maxRamps = 11;
    static constexpr unsigned segmentLimit = 256;  // frames per renderSegment call

    void process(std::uint32_t frameCount, std::uint32_t bufferOffset) final;
    void setParameter(AUParameterAddress address, float value, bool immediate) final;
    float getParameter(AUParameterAddress address) final;
    void init(std::int32_t channelCount, double sampleRate) final;
    void deinit() final;
    // A parameter event of the render call: a ramped setting moves over the event's duration (at
    // once for 0); any other is taken up before the next segment.
    void startRamp(AUParameterAddress address, float value, std::uint32_t duration) final;

    std::uint64_t overflowedEventCount() const { return events_.overflowCount(); }

protected:
    struct Ramp {
        AUParameterAddress address;
        float initialValue;
        float* target;  // the engine's field it drives
    };

    // `resonanceAddress` arrives in decibels and ramps as a damping value.
    BRVoiceKernel(AUParameterAddress rampDurationAddress, AUParameterAddress resonanceAddress);
    // In the order they are read before each chunk.
    void setUpRamps(std::initializer_list<Ramp> ramps);
    // What an address reads back before anything is set; the engine already has it.
    void setInitialValue(AUParameterAddress address, float value) { settings_.storeUnmarked(address, value); }

    void post(const BRVoiceEvent& event) { events_.post(event); }
    // Setting threads: applies the changed settings at once while nothing renders.
    void applyWhileIdle();
    // Render thread: loading, settings, then the queued events.
    void takeUpControl();

    // What an address stores and reads back for a value (switches and whole numbers).
    virtual float storedValue(AUParameterAddress, float value) const { return value; }
    virtual void applySetting(AUParameterAddress address, float value) = 0;
    virtual void applyEvent(const BRVoiceEvent& event) = 0;
    // Render thread only: what was loaded for the engine.
    virtual void takeUpLoading() {}
    // The changed settings; a kernel with more than the addressed ones adds its own.
    virtual void takeUpSettings();
    virtual void initEngine(double sampleRate) = 0;
    virtual void deinitEngine() = 0;
    // At most segmentLimit frames, in the engine's chunks, with this kernel as the engine's chunk
    // source: the ramps are read before each chunk.
    virtual void renderSegment(unsigned frameCount, float** buffers) = 0;
    // Render thread: the ramped settings, read into the engine, for the chunk that starts `offset`
    // frames into the segment being rendered.
    void beforeChunk(unsigned offset) final;

private:
    BRParameterRampBase* rampFor(AUParameterAddress address);
    float rampTarget(AUParameterAddress address, float value) const;
    void setRampLength(float seconds);
    // After a write to any ramp (control threads, any number), so the render thread reads them afresh.
    void noteRampWrite() { rampWrites_.fetch_add(1, std::memory_order_release); }

    const AUParameterAddress rampDurationAddress_;
    const AUParameterAddress resonanceAddress_;
    std::array<BRLinearParameterRamp, maxRamps> ramps_;
    std::array<Ramp, maxRamps> rampSpecs_{};
    std::size_t rampCount_ = 0;
    std::atomic<std::int64_t> rampLength_{0};
    // Ramps written since the render thread last read them, and whether they were all settled
    // then (render thread): settled and unwritten, they set what they set before.
    std::atomic<std::uint32_t> rampWrites_{0};
    std::uint32_t rampWritesSeen_ = 0;
    bool rampsSettled_ = false;
    BRLatestValues<maxAddresses> settings_;
    BRVoiceEventQueue events_;
    std::int64_t segmentTime_ = 0;  // sample time of the segment being rendered
    float spare_[segmentLimit];     // takes the right side of a mono output
    std::mutex idle_;
    bool allocated_ = false;  // guarded by idle_
};
