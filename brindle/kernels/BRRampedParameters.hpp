#pragma once
// The ramped parameters of a node kernel: a table of bounds and defaults, one ramp per parameter,
// and the `rampDuration` address (a duration in seconds, by default one past the last parameter).
// The control thread sets and reads through `set`/`get`; the render thread calls `advance` at
// every eighth sample time and reads `value` at every frame.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>

#include "brindle/internals/BRLinearParameterRamp.hpp"
#include "platform/audiotoolbox/CoreAudioTypes.hpp"
#include "platform/foundation/NumberText.hpp"

struct BRKernelParameter {
    float lower = -std::numeric_limits<float>::infinity();
    float upper = std::numeric_limits<float>::infinity();
    float defaultValue = 0.0f;
    bool clamps = true;
};

// A parameter the kernel takes as it comes (beyond refusing a value that is not a number).
constexpr BRKernelParameter BRUnboundedParameter(float defaultValue) {
    return {-std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(), defaultValue, false};
}

// Samples of a ramp lasting `seconds` at the sample rate truncated to whole hertz; never negative.
// The product is single precision: 44100 × 0.01f rounds to 441, where double precision gives 440.99….
inline std::int64_t BRRampDurationSamples(double sampleRate, float seconds) {
    const float whole = static_cast<float>(std::trunc(sampleRate));
    const std::int64_t samples = saturatingInt64(whole * seconds);
    return samples > 0 ? samples : 0;
}

// The read-back of a ramp duration in seconds (0 at a rate below 1 Hz).
inline float BRRampDurationSeconds(double sampleRate, std::int64_t samples) {
    const double whole = std::trunc(sampleRate);
    return whole >= 1.0 ? static_cast<float>(static_cast<double>(samples) / whole) : 0.0f;
}

template <class Ramp = BRLinearParameterRamp>
class BRRampedParameters {
public:
    static constexpr std::size_t kCapacity = 10;
    static constexpr std::int64_t kDefaultRampDuration = 10000;
    // The runs asked for by the kernels that take longer ones (see renderInSteps).
    static constexpr std::uint32_t kLongRun = 64;

    explicit BRRampedParameters(std::span<const BRKernelParameter> table)
        : BRRampedParameters(table, table.size()) {}
    BRRampedParameters(std::span<const BRKernelParameter> table, AUParameterAddress rampDurationAddress)
        : table_(table.first(std::min(table.size(), kCapacity))), rampDurationAddress_(rampDurationAddress) {
        for (std::size_t i = 0; i < table_.size(); ++i) ramps_[i].setUp(table_[i].defaultValue, kDefaultRampDuration);
    }

    std::size_t count() const { return table_.size(); }
    const BRKernelParameter& parameter(std::size_t i) const { return table_[i]; }
    AUParameterAddress rampDurationAddress() const { return rampDurationAddress_; }
    bool hasAddress(AUParameterAddress address) const {
        return address < count() || (count() > 0 && address == rampDurationAddress_);
    }

    // Clamps a value into the parameter's bounds; false for a value the kernel does not take.
    bool admit(std::size_t i, float& value) const {
        if (std::isnan(value)) return false;
        const BRKernelParameter& p = table_[i];
        if (!p.clamps) return std::isfinite(value);
        if (value < p.lower) value = p.lower;
        if (value > p.upper) value = p.upper;
        return true;
    }

    // Returns false for an address that is neither a parameter nor the ramp duration.
    bool set(AUParameterAddress address, float value, bool immediate, double sampleRate) {
        if (address < count()) {
            if (admit(address, value)) ramps_[address].setTarget(value, immediate);
            return true;
        }
        if (count() > 0 && address == rampDurationAddress_) {
            if (!std::isnan(value)) setRampDuration(BRRampDurationSamples(sampleRate, value));
            return true;
        }
        return false;
    }

    float get(AUParameterAddress address, double sampleRate) const {
        if (address < count()) return ramps_[address].activeTarget.load(std::memory_order_relaxed);
        if (count() > 0 && address == rampDurationAddress_)
            return BRRampDurationSeconds(sampleRate, ramps_[0].durationInSamples.load(std::memory_order_relaxed));
        return 0.0f;
    }

    void setRampDuration(std::int64_t samples) {
        for (std::size_t i = 0; i < count(); ++i) ramps_[i].durationInSamples.store(samples, std::memory_order_relaxed);
    }

    // Every parameter at its target at once: a kernel starting afresh glides from nothing.
    void settle() {
        for (std::size_t i = 0; i < count(); ++i) ramps_[i].settle();
    }

    void advance(std::int64_t sampleTime) {
        for (std::size_t i = 0; i < count(); ++i) ramps_[i].advance(sampleTime);
    }

    // The steps fall on every eighth sample time (`now` is the sample time of buffer position 0),
    // not of the buffer, so the values do not depend on how a host splits its cycles.
    static std::uint32_t firstStep(std::int64_t now, std::uint32_t from) {
        return from + static_cast<std::uint32_t>((8 - ((now + from) & 7)) & 7);
    }

    // Advances at every step within buffer positions [offset, offset + frames), as a render that
    // computes nothing (a bypassed kernel) still does.
    void advanceAcross(std::int64_t now, std::uint32_t frames, std::uint32_t offset) {
        for (std::uint32_t p = firstStep(now, offset); p < offset + frames; p += 8) advance(now + p);
    }

    // Walks buffer positions [offset, offset + frames) in runs that end at the steps, advancing
    // the ramps at each step and calling run(begin, end) for every run: between steps the values
    // stand still, so a run can be rendered as a block.
    // A kernel whose runs give the same output however a stretch of still values is cut may ask
    // for runs of up to LongestRun frames: while every ramp is settled the steps change nothing,
    // as only this thread advances them (a target set meanwhile starts at a later step).
    template <std::uint32_t LongestRun = 8, class Run>
    void renderInSteps(std::int64_t now, std::uint32_t frames, std::uint32_t offset, Run&& run) {
        static_assert(LongestRun >= 8);
        const std::uint32_t end = offset + frames;
        for (std::uint32_t p = offset; p < end;) {
            if (((now + p) & 7) == 0) advance(now + p);
            std::uint32_t runEnd = std::min(end, firstStep(now, p + 1));
            if (LongestRun > 8 && runEnd < end && settled()) runEnd = std::min(end, p + LongestRun);
            run(p, runEnd);
            p = runEnd;
        }
    }

    // No ramp moves and none has a new target to take up.
    bool settled() const {
        for (std::size_t i = 0; i < count(); ++i) {
            const float goal = ramps_[i].target.load(std::memory_order_relaxed);
            if (goal != ramps_[i].activeTarget.load(std::memory_order_relaxed) ||
                goal != ramps_[i].value.load(std::memory_order_relaxed))
                return false;
        }
        return true;
    }

    float value(std::size_t i) const { return ramps_[i].value.load(std::memory_order_relaxed); }
    // Every current value, in address order.
    void values(float* out) const {
        for (std::size_t i = 0; i < count(); ++i) out[i] = value(i);
    }
    void defaults(float* out) const {
        for (std::size_t i = 0; i < count(); ++i) out[i] = table_[i].defaultValue;
    }
    Ramp& ramp(std::size_t i) { return ramps_[i]; }

private:
    std::span<const BRKernelParameter> table_;
    AUParameterAddress rampDurationAddress_;
    std::array<Ramp, kCapacity> ramps_;
};
