#pragma once
#include "brindle/samplers/core/MultiSegmentEnvelopeGenerator.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

namespace BrindleCore {

// Curve constants of the attack and of the decay and release segments.
enum class CurvatureType { linear = 0, analogLike = 1, steep = 2 };

// What the amplitude, filter and pitch envelopes share: the idle segment 0, the restart fade 1
// and the attack 2, over a fixed list that the concrete envelope fills.
template <int SegmentCount>
class SegmentEnvelope {
public:
    using Segment = MultiSegmentEnvelopeGenerator::SegmentDescriptor;
    static constexpr int idleSegment = 0;
    static constexpr int fadeSegment = 1;
    static constexpr int attackSegment = 2;

    SegmentEnvelope() = default;
    // The generator points into this envelope's own list.
    SegmentEnvelope(const SegmentEnvelope&) = delete;
    SegmentEnvelope& operator=(const SegmentEnvelope&) = delete;

    void start() { env_.startAtSegment(attackSegment); }
    // A straight fade from the present level to 0; the owner starts the attack when it ends.
    void restart() { env_.advanceToSegment(fadeSegment); }
    void reset() { env_.reset(list_.data(), count_, idleSegment); }
    float getValue() { return env_.getValue(); }

    int currentSegment() const { return env_.currentSegment(); }
    bool isIdle() const { return env_.currentSegment() == idleSegment; }
    bool isFading() const { return env_.currentSegment() == fadeSegment; }
    double currentLevel() const { return env_.currentLevel(); }
    // In an endless level segment other than the idle one: a step changes nothing.
    bool holding() const { return env_.holding() && !isIdle() && !isFading(); }

protected:
    static double attackCurve(CurvatureType t) {
        switch (t) {
            case CurvatureType::linear: return 0.0;
            case CurvatureType::analogLike: return 0.22313016014842982;  // e^-1.5
            case CurvatureType::steep: return 0.99999;
        }
        return 0.0;
    }
    static double decayCurve(CurvatureType t) {
        switch (t) {
            case CurvatureType::linear: return 0.0;
            case CurvatureType::analogLike: return 0.0070834089290521185;  // e^-4.95
            case CurvatureType::steep: return 1.588714923088849e-05;       // e^-11.05
        }
        return 0.0;
    }
    // Envelope lengths are float steps; a negative or huge one must not become an endless segment.
    static int32_t steps(float length) {
        if (!(length > 0.0f)) return 0;
        if (length >= static_cast<float>(INT32_MAX)) return INT32_MAX;
        return static_cast<int32_t>(length);
    }
    // About 10 ms at the owner's step rate, at least one step so a restart always passes it.
    static int32_t fadeSteps(float rate) { return std::max(1, steps(std::floor(0.01f * rate))); }

    void build(const std::array<Segment, SegmentCount>& segments) {
        list_ = segments;
        count_ = SegmentCount;
        reset();
    }
    bool built() const { return count_ == SegmentCount; }

    // The running state first: a render step reads only it.
    MultiSegmentEnvelopeGenerator env_;
    int count_ = 0;
    std::array<Segment, SegmentCount> list_{};
};

// Envelope settings in seconds, stored in a parameter record as steps at its rate.
template <class Params>
void setEnvelopeSeconds(Params& p, float Params::*field, float seconds) {
    p.*field = seconds * p.sampleRate;
}
template <class Params>
float envelopeSeconds(const Params& p, float Params::*field) {
    return p.sampleRate > 0.0f ? p.*field / p.sampleRate : 0.0f;
}

}  // namespace BrindleCore
