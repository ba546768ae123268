/*
 * Blends the first two channels into each other by a ramped amount and passes further channels
 * through.
 */
#include "brindle/kernels/gain/BRStereoFieldLimiterDSP.hpp"

#include <algorithm>

#include "brindle/kernels/BRKernelChannels.hpp"

void BRStereoFieldLimiterDSP::process(std::uint32_t frames, std::uint32_t offset) {
    const std::uint32_t channels = BRRenderChannels(*this);
    if (!isStarted.load(std::memory_order_relaxed) || channels < 2) {
        // Unlike the booster, this kernel keeps its ramps moving while it only copies.
        parameters.advanceAcross(now, frames, offset);
        BRCopyThrough(*this, frames, offset, channels);
        return;
    }
    const float* inL = BRInputChannel(*this, 0);
    const float* inR = BRInputChannel(*this, 1);
    float* outL = BROutputChannel(*this, 0);
    float* outR = BROutputChannel(*this, 1);
    parameters.renderInSteps(now, frames, offset, [&](std::uint32_t begin, std::uint32_t end) {
        // Within 0 … 2 each output is a weighted average of the two inputs, so no amount raises the level.
        const double a = std::clamp(static_cast<double>(parameters.value(0)), 0.0, 2.0);
        for (std::uint32_t i = begin; i < end; ++i) {
            // Both inputs are read before either output is written, so rendering in place still
            // mixes the original samples.
            const double l = inL[i], r = inR[i];
            // Amount 0 keeps the channels, 1 makes both the average, and 2 swaps them.
            outL[i] = static_cast<float>(l * (1.0 - a / 2.0) + a * r / 2.0);
            outR[i] = static_cast<float>(r * (1.0 - a / 2.0) + a * l / 2.0);
        }
    });
    // Channels 0 and 1 are already mixed, so copying starts at 2.
    BRCopyThrough(*this, frames, offset, channels, 2);
}

BRDSPBase* createStereoFieldLimiterDSP(int channelCount, double sampleRate) {
    auto* kernel = new BRStereoFieldLimiterDSP;
    kernel->channelCount = channelCount;
    kernel->sampleRate = sampleRate;
    return kernel;
}
