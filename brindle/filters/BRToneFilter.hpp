/*
 * Wraps one half-power point as value 0 of a kernel effect, with the same surface as
 * BRToneComplementFilter.
 */
#pragma once
// First-order low-pass at its half-power point.
#include "brindle/effects/BRKernelNode.hpp"

class BRToneFilter : public BRKernelEffect<BRToneFilter> {
public:
    static constexpr const char* typeName = "ToneFilter";

    BR_KERNEL_NODE_PARAMETER(halfPowerPoint, HalfPowerPoint, 0)

    static std::shared_ptr<BRToneFilter> create(const std::shared_ptr<BRNode>& input = nullptr, double halfPowerPoint = defaultHalfPowerPoint()) {
        // Position 0 here is the number given to the macro above.
        return make(input, std::vector<double>{halfPowerPoint});
    }

    BRToneFilter(Key, std::vector<double> values) : BRKernelEffect(std::move(values)) {}
};

using BRToneFilterAudioUnit = BRKernelAudioUnit<BRToneFilter>;
