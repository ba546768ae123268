/*
 * Multiplies each channel by a gain that can ramp along a selectable curve. setParameter stores
 * the curve in the ramps, updateValue turns a sample time into a gain through shape, and process
 * applies that gain step by step.
 */
#include "brindle/kernels/gain/BRBoosterDSP.hpp"

#include <cmath>
#include <numbers>

#include "brindle/kernels/BRKernelChannels.hpp"
#include "brindle/kernels/BRKernelFactory.hpp"
#include "platform/audiotoolbox/FourLanes.hpp"

double BRBoosterRamp::shape(std::int32_t type, bool rising, double x) {
    const double sine = std::sin(x * std::numbers::pi / 2.0);
    // Runs from 0.01 at x = 0 through 0.1 at x = 0.5 to 1 at x = 1, so a power ramp begins with a
    // small jump.
    const double power = std::pow(0.1, 2.0 * (1.0 - x));
    switch (type) {
        case 3: return (1.0 - std::cos(std::numbers::pi * x)) / 2.0;
        case 2: return rising ? sine : power;
        case 1: return rising ? power : sine;
        // Type 0 and any unknown type are linear.
        default: return x;
    }
}

void BRBoosterRamp::updateValue(std::int64_t sampleTime) {
    constexpr auto relaxed = std::memory_order_relaxed;
    const double start = startValue.load(relaxed), goal = activeTarget.load(relaxed);
    // durationInSamples must not be zero here, as it is the divisor.
    const double x = static_cast<double>(sampleTime - startSample) /
                     static_cast<double>(durationInSamples.load(relaxed));
    // Falling from 1 to 0 with type 1, halfway gives 1 − sin(π/4) ≈ 0.293.
    value.store(static_cast<float>(start + (goal - start) * shape(curve.load(relaxed), goal > start, x)), relaxed);
}

void BRBoosterDSP::setParameter(AUParameterAddress address, float value, bool immediate) {
    if (address == kRampTypeAddress) {
        // NaN has no integer value, so the current curve is kept.
        if (std::isnan(value)) return;
        const std::int32_t type = saturatingInt32(value);
        for (std::size_t i = 0; i < parameters.count(); ++i) parameters.ramp(i).curve.store(type, std::memory_order_relaxed);
        return;
    }
    BRRampedDSP::setParameter(address, value, immediate);
}

float BRBoosterDSP::getParameter(AUParameterAddress address) {
    // setParameter gives every ramp the same curve, so the first one speaks for all.
    if (address == kRampTypeAddress) return static_cast<float>(parameters.ramp(0).curve.load(std::memory_order_relaxed));
    return BRRampedDSP::getParameter(address);
}

void BRBoosterDSP::process(std::uint32_t frames, std::uint32_t offset) {
    const std::uint32_t channels = BRRenderChannels(*this);
    if (!isStarted.load(std::memory_order_relaxed)) {
        BRCopyThrough(*this, frames, offset, channels);
        return;
    }
    parameters.renderInSteps<BRRampedParameters<>::kLongRun>(now, frames, offset, [&](std::uint32_t begin, std::uint32_t end) {
        for (std::uint32_t c = 0; c < channels; ++c) {
            // The gain is constant within a step, so it is read once per channel.
            const float gain = parameters.value(c == 0 ? 0 : 1);
            const float* in = BRInputChannel(*this, c);
            float* out = BROutputChannel(*this, c);
            const four_lanes::Floats gains = four_lanes::splat(gain);
            std::uint32_t k = begin;
            for (; k + 4 <= end; k += 4) {
                four_lanes::Floats x;
                four_lanes::load(x, in + k);
                four_lanes::store(out + k, x * gains);
            }
            // Finishes what the groups of four leave: a step of 10 frames has 2 left.
            for (; k < end; ++k) out[k] = in[k] * gain;
        }
    });
}

BRDSPBase* createBoosterDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRBoosterDSP>(channelCount, sampleRate);
}
