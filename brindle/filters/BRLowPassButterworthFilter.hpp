/*
 * Declares a kernel-backed effect with the cutoff as its only parameter, number 0, laid out like
 * the high-pass Butterworth filter.
 */
#pragma once
// Low-pass Butterworth filter.
#include "brindle/effects/BRKernelNode.hpp"

class BRLowPassButterworthFilter : public BRKernelEffect<BRLowPassButterworthFilter> {
public:
    static constexpr const char* typeName = "LowPassButterworthFilter";

    BR_KERNEL_NODE_PARAMETER(cutoffFrequency, CutoffFrequency, 0)

    static std::shared_ptr<BRLowPassButterworthFilter> create(const std::shared_ptr<BRNode>& input = nullptr, double cutoffFrequency = defaultCutoffFrequency()) {
        // A list of one value; its single entry belongs to the parameter numbered 0.
        return make(input, std::vector<double>{cutoffFrequency});
    }

    BRLowPassButterworthFilter(Key, std::vector<double> values) : BRKernelEffect(std::move(values)) {}
};

using BRLowPassButterworthFilterAudioUnit = BRKernelAudioUnit<BRLowPassButterworthFilter>;
