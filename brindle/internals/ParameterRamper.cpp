/*
 * Computes a shaped ramp from a start value to a goal, one sample or one block at a time. Setters
 * store their value and then bump a counter; dezipperCheck compares that counter with the last one
 * seen and starts a ramp if they differ. startRamp begins a ramp directly. Position is kept only
 * as samplesRemaining out of duration, and get derives the value from it.
 */
#include "brindle/internals/ParameterRamper.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {
constexpr auto relaxed = std::memory_order_relaxed;
}

// The atomics carry settings between threads. The plain fields have no protection, so methods that
// touch them, setImmediate and init included, belong on the render thread or must run while it is
// idle.
struct ParameterRamper::State {
    // Written by any thread.
    std::atomic<float> uiValue;
    std::atomic<float> taper{1.0f};
    std::atomic<float> skew{0.0f};
    std::atomic<std::uint32_t> offset{0};
    std::atomic<std::int32_t> changeCounter{0};
    // Render thread.
    float startValue;
    float goal;
    std::uint32_t duration = 0;
    std::uint32_t samplesRemaining = 0;
    std::int32_t updateCounter = 0;

    explicit State(float v) : uiValue(v), startValue(v), goal(v) {}

    // Called after the new value is stored, so a thread that sees the new count also sees that
    // value, although the value itself is stored relaxed.
    void bump() { changeCounter.fetch_add(1, std::memory_order_seq_cst); }

    // A ramp of `length` samples from startValue to goal, less the offset.
    void begin(std::uint32_t length) {
        // duration keeps the full length, so an offset enters the curve partway instead of
        // stretching it: length 4 with offset 2 leaves 2 samples and starts at the halfway point.
        duration = length;
        const std::uint32_t skip = offset.load(relaxed);
        samplesRemaining = length > skip ? length - skip : 0;
    }
};

ParameterRamper::ParameterRamper(float value) : d_(std::make_unique<State>(value)) {}
ParameterRamper::~ParameterRamper() = default;

void ParameterRamper::init() {
    d_->startValue = d_->goal = d_->uiValue.load(relaxed);
    d_->samplesRemaining = 0;
}

// Makes the counters equal, so changes made before this no longer trigger a ramp by themselves;
// the stored values stay.
void ParameterRamper::reset() {
    d_->updateCounter = 0;
    d_->changeCounter.store(0, std::memory_order_seq_cst);
}

// Leaves the change counter alone. If a check is still pending, it finds start and goal equal and
// the ramp is flat.
void ParameterRamper::setImmediate(float value) {
    d_->uiValue.store(value, relaxed);
    d_->startValue = d_->goal = value;
    d_->samplesRemaining = 0;
}

void ParameterRamper::setUIValue(float value) {
    d_->uiValue.store(value, relaxed);
    d_->bump();
}
float ParameterRamper::getUIValue() const { return d_->uiValue.load(relaxed); }

void ParameterRamper::setTaper(float taper) {
    d_->taper.store(taper, relaxed);
    d_->bump();
}
float ParameterRamper::getTaper() const { return d_->taper.load(relaxed); }

void ParameterRamper::setSkew(float skew) {
    d_->skew.store(std::clamp(skew, 0.0f, 1.0f), relaxed);
    d_->bump();
}
float ParameterRamper::getSkew() const { return d_->skew.load(relaxed); }

void ParameterRamper::setOffset(std::uint32_t offset) {
    d_->offset.store(offset, relaxed);
    d_->bump();
}
std::uint32_t ParameterRamper::getOffset() const { return d_->offset.load(relaxed); }

void ParameterRamper::startRamp(float value, std::uint32_t duration) {
    State& s = *d_;
    // An explicit ramp supersedes the setters before it: the curve points that come with it
    // (taper, skew, offset) must not turn it into a short dezipper ramp at the next check.
    s.updateCounter = s.changeCounter.load(std::memory_order_seq_cst);
    if (duration == 0) {
        setImmediate(value);
        return;
    }
    // The previous UI value is the start of the ramp, so it has to be read before the new one
    // overwrites it.
    s.startValue = s.uiValue.load(relaxed);
    s.uiValue.store(value, relaxed);
    s.goal = value;
    s.begin(duration);
}

void ParameterRamper::dezipperCheck(std::uint32_t duration) {
    State& s = *d_;
    const std::int32_t changes = s.changeCounter.load(std::memory_order_seq_cst);
    if (changes == s.updateCounter) return;
    s.updateCounter = changes;
    // get still needs the old goal and remaining count, so it comes before both are replaced. A
    // ramp that has reached 0.75 and turns back to 0 over 2 samples gives 0.75, 0.375, 0.
    s.startValue = get();
    s.goal = s.uiValue.load(relaxed);
    if (duration > 0) {
        s.begin(duration);
    } else {
        s.samplesRemaining = 0;
    }
}

float ParameterRamper::get() const {
    const State& s = *d_;
    // Also keeps a zero duration out of the division below.
    if (s.duration == 0 || s.samplesRemaining == 0) return s.goal;
    const float x = static_cast<float>(s.duration - s.samplesRemaining) / static_cast<float>(s.duration);
    const float d = s.goal - s.startValue;
    const float p = std::fabs(s.taper.load(relaxed));
    // Both curves are the straight line at taper 1, whatever the skew: no powers needed.
    if (p == 1.0f) return s.startValue + d * x;
    const float skew = s.skew.load(relaxed);
    const float plain = s.startValue + d * std::pow(x, p);
    const float mirrored = static_cast<float>(
        s.startValue + d * (1.0 - std::pow(std::fabs(static_cast<double>(x) - 1.0), 1.0 / p)));
    // From 0 to 1 with taper 2, at x = 0.25, plain is 0.0625 and mirrored is 1 − √0.75, about
    // 0.134; skew 0.5 gives about 0.098.
    return static_cast<float>(static_cast<double>(plain) * (1.0 - skew) + static_cast<double>(skew) * mirrored);
}

// Returns the value before stepping: 0 to 1 over 4 samples yields 0, 0.25, 0.5, 0.75, and then the
// goal on every later call.
float ParameterRamper::getAndStep() {
    if (d_->samplesRemaining == 0) return d_->goal;
    const float value = get();
    --d_->samplesRemaining;
    return value;
}

float ParameterRamper::getAndStep(std::uint32_t frames) {
    if (d_->samplesRemaining == 0) return d_->goal;
    const float value = get();
    // The step is capped at what is left, as the unsigned count would otherwise wrap to a huge
    // ramp: with 1 sample left, a block of 3 takes off 1.
    d_->samplesRemaining -= std::min(frames, d_->samplesRemaining);
    return value;
}

bool ParameterRamper::isRamping() const { return d_->samplesRemaining > 0; }
