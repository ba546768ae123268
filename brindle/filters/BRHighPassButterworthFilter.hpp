/*
 * Declares a kernel-backed effect with a single parameter, the cutoff, as number 0.
 */
#pragma once
// High-pass Butterworth filter.
#include "brindle/effects/BRKernelNode.hpp"

class BRHighPassButterworthFilter : public BRKernelEffect<BRHighPassButterworthFilter> {
public:
    static constexpr const char* typeName = "HighPassButterworthFilter";

    BR_KERNEL_NODE_PARAMETER(cutoffFrequency, CutoffFrequency, 0)

    static std::shared_ptr<BRHighPassButterworthFilter> create(const std::shared_ptr<BRNode>& input = nullptr, double cutoffFrequency = defaultCutoffFrequency()) {
        // The vector type is spelled out so that the braces make a list of one value, the cutoff,
        // rather than a vector of that length.
        return make(input, std::vector<double>{cutoffFrequency});
    }

    BRHighPassButterworthFilter(Key, std::vector<double> values) : BRKernelEffect(std::move(values)) {}
};

using BRHighPassButterworthFilterAudioUnit = BRKernelAudioUnit<BRHighPassButterworthFilter>;
