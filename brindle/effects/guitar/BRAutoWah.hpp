/*
 * Declares a kernel-backed effect with three parameters, whose values go from `create` through
 * `make` to the base class.
 */
#pragma once
// Automatic wah filter.
#include "brindle/effects/BRKernelNode.hpp"

class BRAutoWah : public BRKernelEffect<BRAutoWah> {
public:
    static constexpr const char* typeName = "AutoWah";

    // The numbers 0 to 2 are also the places in the vector built by `create`, so the two orders
    // must change together.
    BR_KERNEL_NODE_PARAMETER(wah, Wah, 0)
    BR_KERNEL_NODE_PARAMETER(mix, Mix, 1)
    BR_KERNEL_NODE_PARAMETER(amplitude, Amplitude, 2)

    static std::shared_ptr<BRAutoWah> create(const std::shared_ptr<BRNode>& input = nullptr, double wah = defaultWah(), double mix = defaultMix(), double amplitude = defaultAmplitude()) {
        return make(input, std::vector<double>{wah, mix, amplitude});
    }

    BRAutoWah(Key, std::vector<double> values) : BRKernelEffect(std::move(values)) {}
};

using BRAutoWahAudioUnit = BRKernelAudioUnit<BRAutoWah>;
