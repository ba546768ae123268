/*
 * Moves a parameter from its current value to a new target over a set number of samples, with
 * updateValue supplying the curve.
 */
#include "brindle/internals/BRParameterRampBase.hpp"

namespace {
constexpr auto relaxed = std::memory_order_relaxed;
}

float BRParameterRampBase::advanceRamp(std::int64_t sampleTime) {
    const float newTarget = target.load(relaxed);
    if (newTarget != activeTarget.load(relaxed)) {
        activeTarget.store(newTarget, relaxed);
        startSample = sampleTime;
        startValue.store(value.load(relaxed), relaxed);
    }
    const float goal = activeTarget.load(relaxed);
    if (value.load(relaxed) == goal) return goal;
    const std::int64_t elapsed = sampleTime - startSample;
    // With a start at 1000 and a length of 64, samples 1000 to 1063 are computed; 1064 settles
    // exactly on the goal, and so does a time before 1000.
    if (elapsed >= 0 && elapsed < durationInSamples.load(relaxed)) {
        updateValue(sampleTime);
        return value.load(relaxed);
    }
    value.store(goal, relaxed);
    startSample = 0;
    return goal;
}

void BRParameterRampBase::setImmediate(float v) {
    target.store(v, relaxed);
    // Setting activeTarget too keeps the next advance from starting a ramp.
    activeTarget.store(v, relaxed);
    value.store(v, relaxed);
    startValue.store(v, relaxed);
}

void BRParameterRampBase::setUp(float initialValue, std::int64_t duration) {
    setImmediate(initialValue);
    durationInSamples.store(duration, relaxed);
    startSample = 0;
    curve.store(0, relaxed);
}

void BRParameterRampBase::setTarget(float v, bool immediate) {
    if (immediate) {
        setImmediate(v);
    } else {
        target.store(v, relaxed);
    }
}
