#pragma once
// A delay whose time may change smoothly while it runs (10 s of memory), with feedback. The
// maximum delay time is accepted and has no effect; a longer time is held at the kernel's bound.
#include "brindle/effects/BRKernelNode.hpp"

class BRVariableDelay : public BRKernelEffect<BRVariableDelay> {
public:
    static constexpr const char* typeName = "VariableDelay";
    static constexpr double defaultMaximumDelayTime = 5;

    BR_KERNEL_NODE_PARAMETER(time, Time, 0)
    BR_KERNEL_NODE_PARAMETER(feedback, Feedback, 1)

    static std::shared_ptr<BRVariableDelay> create(const std::shared_ptr<BRNode>& input = nullptr,
                                                   double time = defaultTime(), double feedback = defaultFeedback(),
                                                   double maximumDelayTime = defaultMaximumDelayTime) {
        (void)maximumDelayTime;
        return make(input, std::vector<double>{time, feedback});
    }
    // Empties the delay memory; parameters, ramps and the started state stay.
    void clear() {
        if (unit()) unit()->clear();
    }

    BRVariableDelay(Key, std::vector<double> values) : BRKernelEffect(std::move(values)) {}
};

using BRVariableDelayAudioUnit = BRKernelAudioUnit<BRVariableDelay>;
