#include "brindle/kernels/modulation/BRTremoloDSP.hpp"

#include "brindle/kernels/BRKernelFactory.hpp"

void BRTremoloDSP::process(std::uint32_t frames, std::uint32_t offset) {
    const std::uint32_t channels = BRRenderChannels(*this);
    if (!isStarted.load(std::memory_order_relaxed) || !oscillator || channels == 0) {
        parameters.advanceAcross(now, frames, offset);
        BRCopyThrough(*this, frames, offset, channels);
        return;
    }
    const float perChannel = 1.0f / static_cast<float>(channels);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const std::uint32_t p = offset + i;
        if ((p & 7u) == 0) parameters.advance(now + p);
        oscillator->freq = parameters.value(0) * perChannel;
        oscillator->amp = parameters.value(1);
        for (std::uint32_t c = 0; c < channels; ++c) {
            float v = 0.0f;
            sp_osc_compute(sp, oscillator, nullptr, &v);
            BROutputChannel(*this, c)[p] =
                static_cast<float>((1.0 - v) * static_cast<double>(BRInputChannel(*this, c)[p]));
        }
    }
}

BRDSPBase* createTremoloDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRTremoloDSP>(channelCount, sampleRate);
}
