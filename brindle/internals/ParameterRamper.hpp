#pragma once
// A per-parameter ramp of the older kernels, with a shaped curve: `taper` is the exponent of the
// curve, `skew` blends the plain curve x^taper with the mirrored 1 − (1 − x)^(1/taper), and
// `offset` skips that many samples at the start of every ramp. Setters may run on any thread;
// each bumps a sequentially consistent change counter that `dezipperCheck` compares on the render
// thread, which then ramps to the UI value. The ramp state proper belongs to the render thread.
//
// Sound behaviour where the arithmetic would go wrong: a ramp never runs longer than its duration
// (an offset at or past the duration settles on the goal at once), and a ramper that has never
// ramped reports its goal.
#include <cstdint>
#include <memory>

class ParameterRamper {
public:
    explicit ParameterRamper(float value);
    ~ParameterRamper();
    ParameterRamper(const ParameterRamper&) = delete;
    ParameterRamper& operator=(const ParameterRamper&) = delete;

    void init();
    void reset();
    void setImmediate(float value);

    void setUIValue(float value);
    float getUIValue() const;
    void setTaper(float taper);
    float getTaper() const;
    // Clamped to 0…1.
    void setSkew(float skew);
    float getSkew() const;
    void setOffset(std::uint32_t offset);
    std::uint32_t getOffset() const;

    // Settles the setters made so far: the next `dezipperCheck` reacts only to later ones.
    void startRamp(float value, std::uint32_t duration);
    // When a setter ran since the last check: ramp to the UI value over `duration` − offset samples
    // from the value last produced (at once when `duration` is 0).
    void dezipperCheck(std::uint32_t duration);

    // The current value without stepping; the value, then one sample forward.
    float get() const;
    float getAndStep();
    // The current value, then `frames` samples forward: a ramp taken once per render segment
    // still lasts its duration in samples, whatever the segment's length.
    float getAndStep(std::uint32_t frames);
    // Whether a ramp is in progress (render thread), so idle callers can use one constant value.
    bool isRamping() const;

private:
    struct State;
    std::unique_ptr<State> d_;
};
