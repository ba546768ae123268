#include "brindle/kernels/gain/BRStereoFieldLimiterDSP.hpp"

#include "brindle/kernels/BRKernelChannels.hpp"

void BRStereoFieldLimiterDSP::process(std::uint32_t frames, std::uint32_t offset) {
    const std::uint32_t channels = BRRenderChannels(*this);
    if (!isStarted.load(std::memory_order_relaxed) || channels < 2) {
        parameters.advanceAcross(now, frames, offset);
        BRCopyThrough(*this, frames, offset, channels);
        return;
    }
    const float* inL = BRInputChannel(*this, 0);
    const float* inR = BRInputChannel(*this, 1);
    float* outL = BROutputChannel(*this, 0);
    float* outR = BROutputChannel(*this, 1);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const std::uint32_t p = offset + i;
        if ((p & 7u) == 0) parameters.advance(now + p);
        const double a = parameters.value(0);
        const double l = inL[p], r = inR[p];
        outL[p] = static_cast<float>(l * (1.0 - a / 2.0) + a * r / 2.0);
        outR[p] = static_cast<float>(r * (1.0 - a / 2.0) + a * l / 2.0);
    }
    BRCopyThrough(*this, frames, offset, channels, 2);
}

BRDSPBase* createStereoFieldLimiterDSP(int channelCount, double sampleRate) {
    auto* kernel = new BRStereoFieldLimiterDSP;
    kernel->channelCount = channelCount;
    kernel->sampleRate = sampleRate;
    return kernel;
}
