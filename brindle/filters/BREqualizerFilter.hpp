/*
 * Declares a kernel-backed effect with three parameters: center frequency at 0, bandwidth at 1 and
 * gain at 2.
 */
#pragma once
// Equaliser band: center frequency, bandwidth and gain.
#include "brindle/effects/BRKernelNode.hpp"

class BREqualizerFilter : public BRKernelEffect<BREqualizerFilter> {
public:
    static constexpr const char* typeName = "EqualizerFilter";

    BR_KERNEL_NODE_PARAMETER(centerFrequency, CenterFrequency, 0)
    BR_KERNEL_NODE_PARAMETER(bandwidth, Bandwidth, 1)
    BR_KERNEL_NODE_PARAMETER(gain, Gain, 2)

    static std::shared_ptr<BREqualizerFilter> create(const std::shared_ptr<BRNode>& input = nullptr, double centerFrequency = defaultCenterFrequency(), double bandwidth = defaultBandwidth(), double gain = defaultGain()) {
        // Gain comes last here, while the high-shelf parametric equaliser has it second. A list
        // copied from one class to the other would compile but put values in the wrong parameters.
        return make(input, std::vector<double>{centerFrequency, bandwidth, gain});
    }

    BREqualizerFilter(Key, std::vector<double> values) : BRKernelEffect(std::move(values)) {}
};

using BREqualizerFilterAudioUnit = BRKernelAudioUnit<BREqualizerFilter>;
