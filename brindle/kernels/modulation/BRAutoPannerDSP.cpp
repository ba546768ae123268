#include "brindle/kernels/modulation/BRAutoPannerDSP.hpp"

#include <algorithm>
#include <bit>

#include "brindle/kernels/BRKernelFactory.hpp"

namespace {
bool positiveZeros(const float* x, std::uint32_t n) {
    std::uint32_t bits = 0;
    for (std::uint32_t i = 0; i < n; ++i) bits |= std::bit_cast<std::uint32_t>(x[i]);
    return bits == 0;
}
}  // namespace

BRAutoPannerDSP::~BRAutoPannerDSP() { sp_panst_destroy(&panner); }

void BRAutoPannerDSP::init(std::int32_t channels, double rate) {
    BRTableModulatorDSP::init(channels, rate);
    sp_panst_destroy(&panner);
    sp_panst_create(&panner);
    sp_panst_init(sp, panner);
    panner->pan = 0.0f;
}

void BRAutoPannerDSP::deinit() {
    BRTableModulatorDSP::deinit();
    sp_panst_destroy(&panner);
}

void BRAutoPannerDSP::process(std::uint32_t frames, std::uint32_t offset) {
    const std::uint32_t channels = BRRenderChannels(*this);
    if (!isStarted.load(std::memory_order_relaxed) || !oscillator || !panner || channels == 0) {
        parameters.advanceAcross(now, frames, offset);
        BRCopyThrough(*this, frames, offset, channels);
        return;
    }
    float* inL = BRInputChannel(*this, 0);
    float* inR = channels > 1 ? BRInputChannel(*this, 1) : inL;
    float* outL = BROutputChannel(*this, 0);
    float* outR = channels > 1 ? BROutputChannel(*this, 1) : nullptr;
    parameters.renderInSteps<BRRampedParameters<>::kLongRun>(now, frames, offset, [&](std::uint32_t begin, std::uint32_t end) {
        oscillator->freq = parameters.value(0);
        oscillator->amp = 1.0f;
        // Positive zeros in give positive zeros out at any pan: only the oscillator moves on.
        if (sp_skip_at_rest && positiveZeros(inL + begin, end - begin) && positiveZeros(inR + begin, end - begin)) {
            sp_osc_skip(sp, oscillator, end - begin);
            std::fill(outL + begin, outL + end, 0.0f);
            if (outR) std::fill(outR + begin, outR + end, 0.0f);
            return;
        }
        const double depth = parameters.value(1);
        float lfo[BRRampedParameters<>::kLongRun];
        sp_osc_compute_block(sp, oscillator, lfo, end - begin);
        float left[BRRampedParameters<>::kLongRun], right[BRRampedParameters<>::kLongRun];
        for (std::uint32_t i = begin; i < end; ++i) {
            const float v = lfo[i - begin];
            panner->pan = static_cast<float>((2.0 * v - 1.0) * depth);
            const sp_panst_gains g = sp_panst_gains_for(panner->pan);
            const float l = inL[i], r = inR[i];
            left[i - begin] = g.left ? l + g.move * r : g.keep * l;
            right[i - begin] = g.left ? g.keep * r : r + g.move * l;
        }
        std::copy_n(left, end - begin, outL + begin);
        if (outR) std::copy_n(right, end - begin, outR + begin);
    });
    BRCopyThrough(*this, frames, offset, channels, 2);
}

BRDSPBase* createAutoPannerDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRAutoPannerDSP>(channelCount, sampleRate);
}
