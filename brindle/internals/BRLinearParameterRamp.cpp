/*
 * Computes the ramp's value for one sample time from atomically shared start, target and duration,
 * without clamping times that lie outside the ramp.
 */
#include "brindle/internals/BRLinearParameterRamp.hpp"

#include <cmath>

void BRLinearParameterRamp::updateValue(std::int64_t sampleTime) {
    constexpr auto relaxed = std::memory_order_relaxed;
    const float start = startValue.load(relaxed);
    const float fraction = static_cast<float>(sampleTime - startSample) /
                           static_cast<float>(durationInSamples.load(relaxed));
    value.store(std::fmaf(activeTarget.load(relaxed) - start, fraction, start), relaxed);
}
