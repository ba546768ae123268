/*
 * Declares a kernel effect with a center frequency, gain and q, created through a factory that
 * passes the values on as one vector.
 */
#pragma once
// Parametric equaliser, peaking.
#include "brindle/effects/BRKernelNode.hpp"

class BRPeakingParametricEqualizerFilter : public BRKernelEffect<BRPeakingParametricEqualizerFilter> {
public:
    static constexpr const char* typeName = "PeakingParametricEqualizerFilter";

    BR_KERNEL_NODE_PARAMETER(centerFrequency, CenterFrequency, 0)
    BR_KERNEL_NODE_PARAMETER(gain, Gain, 1)
    BR_KERNEL_NODE_PARAMETER(q, Q, 2)

    static std::shared_ptr<BRPeakingParametricEqualizerFilter> create(const std::shared_ptr<BRNode>& input = nullptr, double centerFrequency = defaultCenterFrequency(), double gain = defaultGain(), double q = defaultQ()) {
        // A new parameter needs a macro with the next number, 3, and its value at the same place,
        // fourth, in this vector.
        return make(input, std::vector<double>{centerFrequency, gain, q});
    }

    BRPeakingParametricEqualizerFilter(Key, std::vector<double> values) : BRKernelEffect(std::move(values)) {}
};

using BRPeakingParametricEqualizerFilterAudioUnit = BRKernelAudioUnit<BRPeakingParametricEqualizerFilter>;
