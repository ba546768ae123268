/*
 * Moves a stereo signal from side to side with a table oscillator. For each step process renders a
 * block of oscillator values, turns them into pan positions and gains, four frames at a time and
 * then singly, and copies the two finished sides to the output. A mono stream uses its one channel
 * as both inputs and receives only the left result. When the kernel is stopped or a module is
 * absent, the ramps advance and the input is copied through.
 */
#include "brindle/kernels/modulation/BRAutoPannerDSP.hpp"

#include <algorithm>

#include "brindle/kernels/BRKernelFactory.hpp"
#include "platform/audiotoolbox/FourLanes.hpp"
#include "platform/audiotoolbox/PositiveZeros.hpp"

namespace {
using namespace four_lanes;

// The pan loop four frames at a time, each lane rounded as sp_panst_gains_for and the scalar loop
// round it; `i` ends at the frames left, `pan` at the last frame's.
void panFours(const float* lfo, double depth, const float* inL, const float* inR, float* left, float* right,
              std::uint32_t& i, std::uint32_t end, float& pan) {
    // lfo, left and right count from the start of the step, the inputs from the start of the
    // buffer; hence i − begin for the former and i for the latter.
    const std::uint32_t begin = i;
    // The pan is worked out in double and then narrowed, as in the scalar loop; float arithmetic
    // here could round differently and make a frame's result depend on which loop took it.
    const Doubles two = {2.0, 2.0, 2.0, 2.0}, one = {1.0, 1.0, 1.0, 1.0}, d = {depth, depth, depth, depth};
    const Floats quarter = splat(static_cast<float>(SP_PI / 2.0));
    // This mask clears the sign bit, giving the absolute value of the pan.
    const Ints magnitude = {0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff};
    Floats p{};
    for (; i + 4 <= end; i += 4) {
        Floats v, l, r;
        load(v, lfo + (i - begin));
        load(l, inL + i);
        load(r, inR + i);
        p = __builtin_convertvector((two * __builtin_convertvector(v, Doubles) - one) * d, Floats);
        const Floats clamped = select(p < splat(-1.0f), splat(-1.0f), select(p > splat(1.0f), splat(1.0f), p));
        // An infinite or NaN pan makes p − p NaN, the comparison fails and the lane falls back to
        // 0, the centre.
        p = select((p - p) == splat(0.0f), clamped, splat(0.0f));  // x - x is 0 only for a finite x
        const Floats a = reinterpret_cast<Floats>(reinterpret_cast<Ints>(p) & magnitude) * quarter;
        // As sines of π/2 − a and a, these are cos a and sin a. At pan 0 keep is 1 and move 0,
        // leaving both sides unchanged; at −0.5 both are about 0.707, so the left gets l + 0.707r
        // and the right keeps 0.707r.
        const Floats keep = sp_sin_quarter(quarter - a), move = sp_sin_quarter(a);
        const Ints toLeft = p < splat(0.0f);
        store(left + (i - begin), select(toLeft, l + move * r, keep * l));
        store(right + (i - begin), select(toLeft, keep * r, r + move * l));
    }
    // The caller enters only with at least four frames left, so p holds a computed group here. At
    // most three frames remain for the scalar loop.
    pan = p[3];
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
    // The step limit must match the size of the three local arrays below, which are indexed up to
    // end − begin.
    parameters.renderInSteps<BRRampedParameters<>::kLongRun>(now, frames, offset, [&](std::uint32_t begin, std::uint32_t end) {
        oscillator->freq = parameters.value(0);
        oscillator->amp = 1.0f;
        // Positive zeros in give positive zeros out at any pan: only the oscillator moves on.
        if (sp_skip_at_rest && positive_zeros::all(inL + begin, end - begin) && positive_zeros::all(inR + begin, end - begin)) {
            // The oscillator skips exactly the step's length so that its phase stays in time for
            // when sound returns.
            sp_osc_skip(sp, oscillator, end - begin);
            std::fill(outL + begin, outL + end, 0.0f);
            if (outR) std::fill(outR + begin, outR + end, 0.0f);
            // This leaves only the current step; later steps and the final BRCopyThrough still
            // run.
            return;
        }
        const double depth = parameters.value(1);
        float lfo[BRRampedParameters<>::kLongRun];
        sp_osc_compute_block(sp, oscillator, lfo, end - begin);
        float left[BRRampedParameters<>::kLongRun], right[BRRampedParameters<>::kLongRun];
        std::uint32_t i = begin;
        if (i + 4 <= end) panFours(lfo, depth, inL, inR, left, right, i, end, panner->pan);
        for (; i < end; ++i) {
            const float v = lfo[i - begin];
            // An oscillator value of 0…1 becomes −depth…depth: 0.75 at a depth of 0.8 gives a pan
            // of 0.4.
            panner->pan = static_cast<float>((2.0 * v - 1.0) * depth);
            const sp_panst_gains g = sp_panst_gains_for(panner->pan);
            const float l = inL[i], r = inR[i];
            left[i - begin] = g.left ? l + g.move * r : g.keep * l;
            right[i - begin] = g.left ? g.keep * r : r + g.move * l;
        }
        // The outputs are written only after both sides of the step are complete, so no input of
        // this step is read after these copies.
        std::copy_n(left, end - begin, outL + begin);
        if (outR) std::copy_n(right, end - begin, outR + begin);
    });
    BRCopyThrough(*this, frames, offset, channels, 2);
}

BRDSPBase* createAutoPannerDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRAutoPannerDSP>(channelCount, sampleRate);
}
