#pragma once
// Two-channel delay (2 s of memory) with feedback, a dry/wet mix and ping-pong echoes. The
// maximum delay time is accepted and has no effect: the memory is the kernel's fixed 2 seconds,
// and a longer time is held at that bound. `pingPong` crosses as 1 or 0, at once (not ramped).
#include "brindle/effects/BRKernelNode.hpp"

class BRStereoDelay : public BRKernelEffect<BRStereoDelay> {
public:
    static constexpr const char* typeName = "StereoDelay";

    BR_KERNEL_NODE_PARAMETER(time, Time, 0)
    BR_KERNEL_NODE_PARAMETER(feedback, Feedback, 1)
    BR_KERNEL_NODE_PARAMETER(dryWetMix, DryWetMix, 2)
    bool pingPong() const { return value(3) != 0; }
    void setPingPong(bool on) { setValue(3, on ? 1.0 : 0.0); }
    std::shared_ptr<AUParameter> pingPongParameter() const { return parameter(3); }

    static std::shared_ptr<BRStereoDelay> create(const std::shared_ptr<BRNode>& input = nullptr,
                                                 double maximumDelayTime = timeRange().upperBound,
                                                 double time = defaultTime(), double feedback = defaultFeedback(),
                                                 double dryWetMix = defaultDryWetMix(), bool pingPong = false) {
        (void)maximumDelayTime;
        return make(input, std::vector<double>{time, feedback, dryWetMix, pingPong ? 1.0 : 0.0});
    }
    // Empties the delay memory; parameters, ramps and the started state stay.
    void clear() {
        if (unit()) unit()->clear();
    }

    BRStereoDelay(Key, std::vector<double> values) : BRKernelEffect(std::move(values)) {}
};

using BRStereoDelayAudioUnit = BRKernelAudioUnit<BRStereoDelay>;
