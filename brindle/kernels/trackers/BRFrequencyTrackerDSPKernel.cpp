/*
 * Feeds the mean of the channels, sample by sample, to a pitch tracker, publishes its latest
 * amplitude and frequency, and passes the audio through. `init` replaces the tracker, reading hop
 * size and peak count at that moment. The tracker keeps its state between `process` calls, so
 * analysis runs on across segments.
 */
#include "brindle/kernels/trackers/BRFrequencyTrackerDSPKernel.hpp"

#include <algorithm>
#include <cstring>

#include "platform/soundpipe/sp_ptrack.hpp"

BRFrequencyTrackerDSPKernel::~BRFrequencyTrackerDSPKernel() { destroy(); }

void BRFrequencyTrackerDSPKernel::init(std::int32_t channelCount, double rate) {
    BRSoundpipeKernel::init(channelCount, rate);
    destroy();
    sp_ptrack_create(&tracker_);
    sp_ptrack_init(sp, tracker_, hopSize.load(std::memory_order_relaxed), peakCount.load(std::memory_order_relaxed));
}

void BRFrequencyTrackerDSPKernel::destroy() {
    if (tracker_) sp_ptrack_destroy(&tracker_);
}

void BRFrequencyTrackerDSPKernel::process(std::uint32_t frameCount, std::uint32_t bufferOffset) {
    if (!outBufferListPtr || !inBufferListPtr) return;
    const UInt32 C = std::min(outBufferListPtr->mNumberBuffers, inBufferListPtr->mNumberBuffers);
    // Without channels the scale below would divide by zero, so that case reads 0 like a stopped
    // tracker.
    if (!started.load(std::memory_order_relaxed) || !tracker_ || C == 0) {
        trackedAmplitude.store(0.0f, std::memory_order_relaxed);
        trackedFrequency.store(0.0f, std::memory_order_relaxed);
    } else {
        float freq = 0.0f, amp = 0.0f;
        const float scale = 1.0f / static_cast<float>(C);
        for (std::uint32_t f = bufferOffset; f < bufferOffset + frameCount; ++f) {
            float mean = 0.0f;
            for (UInt32 c = 0; c < C; ++c) mean += AudioBufferListChannel(inBufferListPtr, c)[f];
            // Two channels at 0.2 and 0.6 give the tracker 0.4.
            mean *= scale;
            sp_ptrack_compute(sp, tracker_, &mean, &freq, &amp);
        }
        // An empty segment never runs the tracker; storing then would replace the last readings
        // with the initial zeros.
        if (frameCount) {
            trackedAmplitude.store(amp, std::memory_order_relaxed);
            trackedFrequency.store(freq, std::memory_order_relaxed);
        }
    }
    for (UInt32 c = 0; c < C; ++c) {
        const float* in = AudioBufferListChannel(inBufferListPtr, c) + bufferOffset;
        float* out = AudioBufferListChannel(outBufferListPtr, c) + bufferOffset;
        if (in != out) std::memcpy(out, in, frameCount * sizeof(float));
    }
}
