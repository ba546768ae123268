/*
 * Declares a kernel-backed effect with the center frequency at 0, the gain at 1 and q at 2, filled
 * by create() in that order.
 */
#pragma once
// Parametric equaliser, high shelf; its frequency is `centerFrequency`.
#include "brindle/effects/BRKernelNode.hpp"

class BRHighShelfParametricEqualizerFilter : public BRKernelEffect<BRHighShelfParametricEqualizerFilter> {
public:
    static constexpr const char* typeName = "HighShelfParametricEqualizerFilter";

    BR_KERNEL_NODE_PARAMETER(centerFrequency, CenterFrequency, 0)
    BR_KERNEL_NODE_PARAMETER(gain, Gain, 1)
    BR_KERNEL_NODE_PARAMETER(q, Q, 2)

    static std::shared_ptr<BRHighShelfParametricEqualizerFilter> create(const std::shared_ptr<BRNode>& input = nullptr, double centerFrequency = defaultCenterFrequency(), double gain = defaultGain(), double q = defaultQ()) {
        // The gain is the second entry, not the last as in the equaliser band. The order has to
        // follow the macro numbers, since a list of plain doubles carries no names.
        return make(input, std::vector<double>{centerFrequency, gain, q});
    }

    BRHighShelfParametricEqualizerFilter(Key, std::vector<double> values) : BRKernelEffect(std::move(values)) {}
};

using BRHighShelfParametricEqualizerFilterAudioUnit = BRKernelAudioUnit<BRHighShelfParametricEqualizerFilter>;
