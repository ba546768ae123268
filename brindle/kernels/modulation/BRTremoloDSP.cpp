#include "brindle/kernels/modulation/BRTremoloDSP.hpp"

#include <cmath>
#include <cstring>

#include "brindle/kernels/BRKernelFactory.hpp"
#include "platform/audiotoolbox/FourLanes.hpp"
#include "platform/audiotoolbox/PositiveZeros.hpp"
#include "platform/soundpipe/sp_dsp_util.hpp"

namespace {
using namespace four_lanes;

// Four frames at a time of out = (1 − lfo)·in, rounded as the scalar form rounds, for two channels
// whose values alternate in `lfo` (from frame `i`, the run's first); `i` ends at the frames left.
inline void applyStereo(const float* lfo, float* const* in, float* const* out, std::uint32_t& i, std::uint32_t end) {
    const std::uint32_t begin = i;
    const Doubles one = {1.0, 1.0, 1.0, 1.0};
    for (; i + 4 <= end; i += 4) {
        Floats a, b, x0, x1;
        load(a, lfo + 2 * (i - begin));
        load(b, lfo + 2 * (i - begin) + 4);
        load(x0, in[0] + i);
        load(x1, in[1] + i);
        const Floats v0 = __builtin_shufflevector(a, b, 0, 2, 4, 6), v1 = __builtin_shufflevector(a, b, 1, 3, 5, 7);
        const Doubles y0 = (one - __builtin_convertvector(v0, Doubles)) * __builtin_convertvector(x0, Doubles);
        const Doubles y1 = (one - __builtin_convertvector(v1, Doubles)) * __builtin_convertvector(x1, Doubles);
        store(out[0] + i, __builtin_convertvector(y0, Floats));
        store(out[1] + i, __builtin_convertvector(y1, Floats));
    }
}
}  // namespace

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
        if (channels <= 2 && sp_skip_at_rest && passesUnchanged(in, channels, begin, end)) {
            sp_osc_skip(sp, oscillator, (end - begin) * channels);
            for (std::uint32_t c = 0; c < channels; ++c)
                if (out[c] != in[c]) std::memcpy(out[c] + begin, in[c] + begin, (end - begin) * sizeof(float));
            return;
        }
        if (channels <= 2) {
            // The oscillator's values for the run in one block: channel c of frame i takes
            // value (i - begin) * channels + c.
            float lfo[2 * BRRampedParameters<>::kLongRun];
            sp_osc_compute_block(sp, oscillator, lfo, (end - begin) * channels);
            std::uint32_t i = begin;
            if (channels == 2) applyStereo(lfo, in, out, i, end);
            for (std::uint32_t c = 0; c < channels; ++c)
                for (std::uint32_t j = i; j < end; ++j)
                    out[c][j] = static_cast<float>((1.0 - lfo[(j - begin) * channels + c]) * static_cast<double>(in[c][j]));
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

// (1 − v)·x is x itself where the oscillator has no depth (v is 0), and for positive zeros where v
// stays below 1 (the factor is positive); then only the oscillator moves on.
bool BRTremoloDSP::passesUnchanged(float* const* in, std::uint32_t channels, std::uint32_t begin, std::uint32_t end) {
    const float amp = oscillator->amp;
    const float peak = tablePeak();
    if (amp == 0.0f && std::isfinite(peak)) return true;
    if (!(std::fabs(amp) * peak < 0.999f)) return false;
    for (std::uint32_t c = 0; c < channels; ++c)
        if (!positive_zeros::all(in[c] + begin, end - begin)) return false;
    return true;
}

BRDSPBase* createTremoloDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRTremoloDSP>(channelCount, sampleRate);
}
