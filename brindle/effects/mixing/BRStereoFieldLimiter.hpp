#pragma once
// Narrows the stereo field: 0 leaves it, 1 makes both channels their mean; not clamped.
#include "brindle/effects/BRKernelNode.hpp"

class BRStereoFieldLimiter : public BRKernelEffect<BRStereoFieldLimiter> {
public:
    static constexpr const char* typeName = "StereoFieldLimiter";

    BR_KERNEL_NODE_PARAMETER(amount, Amount, 0)

    static std::shared_ptr<BRStereoFieldLimiter> create(const std::shared_ptr<BRNode>& input = nullptr, double amount = defaultAmount()) {
        return make(input, std::vector<double>{amount});
    }

    BRStereoFieldLimiter(Key, std::vector<double> values) : BRKernelEffect(std::move(values)) {}
};

using BRStereoFieldLimiterAudioUnit = BRKernelAudioUnit<BRStereoFieldLimiter>;
