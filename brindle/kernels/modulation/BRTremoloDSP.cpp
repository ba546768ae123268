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
    float* in[2] = {BRInputChannel(*this, 0), channels > 1 ? BRInputChannel(*this, 1) : nullptr};
    float* out[2] = {BROutputChannel(*this, 0), channels > 1 ? BROutputChannel(*this, 1) : nullptr};
    parameters.renderInSteps(now, frames, offset, [&](std::uint32_t begin, std::uint32_t end) {
        oscillator->freq = parameters.value(0) * perChannel;
        oscillator->amp = parameters.value(1);
        for (std::uint32_t i = begin; i < end; ++i) {
            for (std::uint32_t c = 0; c < channels; ++c) {
                float v = 0.0f;
                sp_osc_compute(sp, oscillator, nullptr, &v);
                const float x = c < 2 ? in[c][i] : BRInputChannel(*this, c)[i];
                const float y = static_cast<float>((1.0 - v) * static_cast<double>(x));
                if (c < 2) {
                    out[c][i] = y;
                } else {
                    BROutputChannel(*this, c)[i] = y;
                }
            }
        }
    });
}

BRDSPBase* createTremoloDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRTremoloDSP>(channelCount, sampleRate);
}
