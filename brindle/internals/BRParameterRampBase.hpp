#pragma once
// A smoothly moving kernel parameter. The owning kernel writes `target` from the control thread
// (and, for an immediate change, the running target, value and start value as well); the render
// thread calls `advance` every 8 frames and reads `value` in between. Every field another thread
// may write is an atomic accessed with relaxed order: a new target is simply taken up at the next
// advance.
#include <atomic>
#include <cstdint>

class BRParameterRampBase {
public:
    BRParameterRampBase() = default;
    virtual ~BRParameterRampBase() = default;
    BRParameterRampBase(const BRParameterRampBase&) = delete;
    BRParameterRampBase& operator=(const BRParameterRampBase&) = delete;

    // Computes `value` for a sample time inside the ramp in progress.
    virtual void updateValue(std::int64_t sampleTime) = 0;

    // Brings the ramp to a sample time and returns `value`. A target changed since the last
    // advance starts a fresh ramp from the current value; a ramp that is over, has no length or
    // lies after the time settles on its target.
    float advance(std::int64_t sampleTime) {
        // Settled and unchanged, as most parameters are at most steps: no call.
        const float goal = target.load(std::memory_order_relaxed);
        if (goal == activeTarget.load(std::memory_order_relaxed) && goal == value.load(std::memory_order_relaxed))
            return goal;
        return advanceRamp(sampleTime);
    }
    // At its target, with no new one.
    bool settled() const {
        const float goal = target.load(std::memory_order_relaxed);
        return goal == activeTarget.load(std::memory_order_relaxed) && goal == value.load(std::memory_order_relaxed);
    }

    // All four values at once, no ramp; and the starting state a kernel gives its ramps.
    void setImmediate(float v);
    void setUp(float initialValue, std::int64_t duration);
    // The kernels' setParameter convention: a new target, and with `immediate` no ramp to it.
    void setTarget(float v, bool immediate);
    // At its target at once, the ramp under way (or not yet begun) given up.
    void settle() { setImmediate(target.load(std::memory_order_relaxed)); }

    std::atomic<float> target{0};
    std::atomic<float> activeTarget{0};
    std::atomic<float> value{0};
    std::atomic<float> startValue{0};
    std::atomic<std::int64_t> durationInSamples{0};
    std::int64_t startSample = 0;
    std::atomic<std::int32_t> curve{0};

private:
    float advanceRamp(std::int64_t sampleTime);
};
