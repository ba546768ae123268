/*
 * Measures the level of the first two channels while copying the input through, then turns the
 * mean level into callbacks with a dead band around the threshold. `init` builds one follower per
 * measured channel, and `process` runs them sample by sample. The followers and `above_` keep
 * their state between calls, so a segment carries on from the one before.
 */
#include "brindle/kernels/trackers/BRAmplitudeTrackerDSPKernel.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/soundpipe/sp_rms.hpp"

BRAmplitudeTrackerDSPKernel::~BRAmplitudeTrackerDSPKernel() { destroy(); }

void BRAmplitudeTrackerDSPKernel::init(std::int32_t channelCount, double rate) {
    BRSoundpipeKernel::init(channelCount, rate);
    // `init` can run more than once; the earlier followers go first, before `sp_rms_create`
    // overwrites their pointers.
    destroy();
    for (auto*& f : followers_) {
        sp_rms_create(&f);
        f->ihp = halfPowerPoint.load(std::memory_order_relaxed);
        sp_rms_init(sp, f);
    }
}

void BRAmplitudeTrackerDSPKernel::destroy() {
    for (auto*& f : followers_)
        if (f) sp_rms_destroy(&f);
}

void BRAmplitudeTrackerDSPKernel::process(std::uint32_t frameCount, std::uint32_t bufferOffset) {
    if (!outBufferListPtr || !inBufferListPtr) return;
    const UInt32 C = std::min(outBufferListPtr->mNumberBuffers, inBufferListPtr->mNumberBuffers);
    const bool on = started.load(std::memory_order_relaxed);
    const std::int32_t m = mode.load(std::memory_order_relaxed);
    for (UInt32 c = 0; c < C; ++c) {
        const float* in = AudioBufferListChannel(inBufferListPtr, c) + bufferOffset;
        float* out = AudioBufferListChannel(outBufferListPtr, c) + bufferOffset;
        float measure = 0.0f;
        if (on && (m == 0 || m == 1) && c < 2 && followers_[c]) {
            for (std::uint32_t f = 0; f < frameCount; ++f) {
                float x = in[f], r = 0.0f;
                sp_rms_compute(sp, followers_[c], &x, &r);
                measure = m == 0 ? r : std::max(measure, r);
            }
        } else if (on && m == 2) {
            for (std::uint32_t f = 0; f < frameCount; ++f) measure = std::max(measure, std::fabs(in[f]));
        }
        // Rendering in place needs no copy, and `memcpy` must not be given overlapping ranges.
        if (in != out) std::memcpy(out, in, frameCount * sizeof(float));
        if (c == 0) leftAmplitude.store(measure, std::memory_order_relaxed);
        if (c == 1) rightAmplitude.store(measure, std::memory_order_relaxed);
    }
    const double level = (double(leftAmplitude.load(std::memory_order_relaxed)) +
                          double(rightAmplitude.load(std::memory_order_relaxed))) * 0.5;
    const double t = threshold.load(std::memory_order_relaxed);
    // With a threshold of 0.2, true is sent above 0.21 and false below 0.19. Between them `above_`
    // stays as it is, so a level hovering near 0.2 does not repeat the callback.
    if (!above_ && level > t * 1.05) {
        above_ = true;
        if (thresholdCallback) thresholdCallback(true);
    } else if (above_ && level < t * 0.95) {
        above_ = false;
        if (thresholdCallback) thresholdCallback(false);
    }
}
