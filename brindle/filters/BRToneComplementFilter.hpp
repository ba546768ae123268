/*
 * Declares a kernel effect with a single value, the half-power point, built by create from its
 * argument or the default.
 */
#pragma once
// First-order high-pass, the complement of the tone filter.
#include "brindle/effects/BRKernelNode.hpp"

class BRToneComplementFilter : public BRKernelEffect<BRToneComplementFilter> {
public:
    static constexpr const char* typeName = "ToneComplementFilter";

    BR_KERNEL_NODE_PARAMETER(halfPowerPoint, HalfPowerPoint, 0)

    static std::shared_ptr<BRToneComplementFilter> create(const std::shared_ptr<BRNode>& input = nullptr, double halfPowerPoint = defaultHalfPowerPoint()) {
        // The braces make a vector of one element; parentheses would make halfPowerPoint the
        // element count.
        return make(input, std::vector<double>{halfPowerPoint});
    }

    BRToneComplementFilter(Key, std::vector<double> values) : BRKernelEffect(std::move(values)) {}
};

using BRToneComplementFilterAudioUnit = BRKernelAudioUnit<BRToneComplementFilter>;
