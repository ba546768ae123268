/*
 * Binds frequency and bandwidth to a kernel effect's two value positions; create is the factory
 * and the alias names the unit type.
 */
#pragma once
// Resonator at a center frequency with a bandwidth.
#include "brindle/effects/BRKernelNode.hpp"

class BRResonantFilter : public BRKernelEffect<BRResonantFilter> {
public:
    static constexpr const char* typeName = "ResonantFilter";

    BR_KERNEL_NODE_PARAMETER(frequency, Frequency, 0)
    BR_KERNEL_NODE_PARAMETER(bandwidth, Bandwidth, 1)

    static std::shared_ptr<BRResonantFilter> create(const std::shared_ptr<BRNode>& input = nullptr, double frequency = defaultFrequency(), double bandwidth = defaultBandwidth()) {
        // Frequency is element 0 and bandwidth element 1, as in the macros.
        return make(input, std::vector<double>{frequency, bandwidth});
    }

    BRResonantFilter(Key, std::vector<double> values) : BRKernelEffect(std::move(values)) {}
};

using BRResonantFilterAudioUnit = BRKernelAudioUnit<BRResonantFilter>;
