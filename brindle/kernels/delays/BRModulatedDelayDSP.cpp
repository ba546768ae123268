/*
 * Drives the modulated-delay engine from ramped parameters. process splits each cycle into runs,
 * copies a run's parameter values into the engine, then lets Render write the first two channels,
 * while further channels pass unchanged. init has to run before process, as it prepares both the
 * base and the engine. The chorus mode bypasses the ramps and is held in a relaxed atomic.
 */
#include "brindle/kernels/delays/BRModulatedDelayDSP.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "brindle/kernels/BRKernelChannels.hpp"

namespace {
constexpr double kFeedbackWobble = 0.05;
constexpr double kRightPhaseOffset = 0.2;  // samples, in chorus modes 1 to 3
// The mix is applied within 0 … 1, so the output never exceeds the louder of its two parts.
float heldMix(float m) { return std::clamp(m, 0.0f, 1.0f); }
}  // namespace

BRModulatedDelayDSP::BRModulatedDelayDSP(BRModulatedDelayType type)
    : BRRampedDSP(type == BRModulatedDelayType::flanger ? std::span<const BRKernelParameter>(kFlangerParameters)
                                                        : std::span<const BRKernelParameter>(kChorusParameters),
                  kRampDurationAddress),
      BRModulatedDelay(type) {
    dryWetMix = heldMix(parameters.value(3));
}

void BRModulatedDelayDSP::init(std::int32_t channels, double rate) {
    BRDSPBase::init(channels, rate);
    BRModulatedDelay::init(channels, rate);
}

// The mode has no ramp, so immediate does not affect it. A NaN leaves the old mode in place; other
// values lose their fraction, 2.7 becoming 2.
void BRModulatedDelayDSP::setParameter(AUParameterAddress address, float value, bool immediate) {
    if (address == kChorusModeAddress) {
        if (!std::isnan(value)) chorusMode.store(saturatingInt32(value), std::memory_order_relaxed);
        return;
    }
    BRRampedDSP::setParameter(address, value, immediate);
}

float BRModulatedDelayDSP::getParameter(AUParameterAddress address) {
    if (address == kChorusModeAddress) return static_cast<float>(chorusMode.load(std::memory_order_relaxed));
    return BRRampedDSP::getParameter(address);
}

void BRModulatedDelayDSP::process(std::uint32_t frames, std::uint32_t offset) {
    const std::uint32_t channels = BRRenderChannels(*this);
    // The ramps go on while the kernel is stopped, so a restart finds them where time has brought
    // them. The rate check also keeps the wobble from dividing by zero.
    if (!isStarted.load(std::memory_order_relaxed) || channels == 0 || sampleRate <= 0) {
        parameters.advanceAcross(now, frames, offset);
        BRCopyThrough(*this, frames, offset, channels);
        return;
    }
    const std::int32_t mode = chorusMode.load(std::memory_order_relaxed);
    const double e = (mode >= 1 && mode <= 3) ? kRightPhaseOffset : 0.0;
    parameters.renderInSteps(now, frames, offset, [&](std::uint32_t begin, std::uint32_t end) {
        const std::int64_t t = now + begin;
        const float frequency = parameters.value(0);
        setModFrequencyHz(frequency);
        modDepthFraction = parameters.value(1);
        dryWetMix = heldMix(parameters.value(3));
        // The wobble's phase is reduced in double precision before the single-precision sine.
        const double f = parameters.value(2), omega = 2.0 * std::numbers::pi * frequency;
        const auto wobble = [&](double time) {
            const double phase = std::fmod(omega * time / sampleRate, 2.0 * std::numbers::pi);
            return static_cast<float>(f * (1.0 + kFeedbackWobble * std::sin(static_cast<float>(phase))));
        };
        // The wobble is taken at each step's time, so a run a call boundary cuts keeps its step's.
        const double step = static_cast<double>(t & ~std::int64_t{7});
        setLeftFeedback(wobble(step));
        setRightFeedback(wobble(step + e));
        // A mono stream leaves the second pointers null, which is allowed because Render touches
        // channel 1 only for a count above one.
        const float* in[2] = {BRInputChannel(*this, 0) + begin, channels > 1 ? BRInputChannel(*this, 1) + begin : nullptr};
        float* out[2] = {BROutputChannel(*this, 0) + begin, channels > 1 ? BROutputChannel(*this, 1) + begin : nullptr};
        Render(std::min(channels, 2u), end - begin, in, out);
    });
    BRCopyThrough(*this, frames, offset, channels, 2);
}

// The caller owns the returned kernel. Both arguments are ignored, so init must still supply the
// channels and rate.
BRDSPBase* createChorusDSP(int, double) { return new BRModulatedDelayDSP(BRModulatedDelayType::chorus); }
BRDSPBase* createFlangerDSP(int, double) { return new BRModulatedDelayDSP(BRModulatedDelayType::flanger); }
