/*
 * Declares a three-parameter kernel effect; create turns its named arguments into the values
 * vector that the constructor passes to the base.
 */
#pragma once
// Parametric equaliser, low shelf below a corner frequency.
#include "brindle/effects/BRKernelNode.hpp"

class BRLowShelfParametricEqualizerFilter : public BRKernelEffect<BRLowShelfParametricEqualizerFilter> {
public:
    static constexpr const char* typeName = "LowShelfParametricEqualizerFilter";

    BR_KERNEL_NODE_PARAMETER(cornerFrequency, CornerFrequency, 0)
    BR_KERNEL_NODE_PARAMETER(gain, Gain, 1)
    BR_KERNEL_NODE_PARAMETER(q, Q, 2)

    static std::shared_ptr<BRLowShelfParametricEqualizerFilter> create(const std::shared_ptr<BRNode>& input = nullptr, double cornerFrequency = defaultCornerFrequency(), double gain = defaultGain(), double q = defaultQ()) {
        // The vector order must match the macro numbers: cornerFrequency 1000, gain 2 and q 0.7
        // become {1000, 2, 0.7}, read at 0, 1 and 2.
        return make(input, std::vector<double>{cornerFrequency, gain, q});
    }

    BRLowShelfParametricEqualizerFilter(Key, std::vector<double> values) : BRKernelEffect(std::move(values)) {}
};

using BRLowShelfParametricEqualizerFilterAudioUnit = BRKernelAudioUnit<BRLowShelfParametricEqualizerFilter>;
