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
    parameters.renderInSteps<BRRampedParameters<>::kLongRun>(now, frames, offset, [&](std::uint32_t begin, std::uint32_t end) {
        oscillator->freq = parameters.value(0) * perChannel;
        oscillator->amp = parameters.value(1);
        if (channels <= 2) {
            // The oscillator's values for the run in one block: channel c of frame i takes
            // value (i - begin) * channels + c.
            float lfo[2 * BRRampedParameters<>::kLongRun];
            sp_osc_compute_block(sp, oscillator, lfo, (end - begin) * channels);
            for (std::uint32_t c = 0; c < channels; ++c)
                for (std::uint32_t i = begin; i < end; ++i)
                    out[c][i] = static_cast<float>((1.0 - lfo[(i - begin) * channels + c]) * static_cast<double>(in[c][i]));
            return;
        }
        for (std::uint32_t i = begin; i < end; ++i) {
            for (std::uint32_t c = 0; c < channels; ++c) {
                float v = 0.0f;
                sp_osc_compute(sp, oscillator, nullptr, &v);
                const float x = BRInputChannel(*this, c)[i];
                BROutputChannel(*this, c)[i] = static_cast<float>((1.0 - v) * static_cast<double>(x));
            }
        }
    });
}

BRDSPBase* createTremoloDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRTremoloDSP>(channelCount, sampleRate);
}
