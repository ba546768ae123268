/*
 * Declares a kernel-backed effect with the same two parameters, under the same numbers, as the
 * band-pass; the class and its typeName set the two apart.
 */
#pragma once
// Band-reject Butterworth filter.
#include "brindle/effects/BRKernelNode.hpp"

class BRBandRejectButterworthFilter : public BRKernelEffect<BRBandRejectButterworthFilter> {
public:
    static constexpr const char* typeName = "BandRejectButterworthFilter";

    BR_KERNEL_NODE_PARAMETER(centerFrequency, CenterFrequency, 0)
    BR_KERNEL_NODE_PARAMETER(bandwidth, Bandwidth, 1)

    static std::shared_ptr<BRBandRejectButterworthFilter> create(const std::shared_ptr<BRNode>& input = nullptr, double centerFrequency = defaultCenterFrequency(), double bandwidth = defaultBandwidth()) {
        // Entry 0 is the center frequency and entry 1 the bandwidth, which has to agree with the
        // numbers in the macros above.
        return make(input, std::vector<double>{centerFrequency, bandwidth});
    }

    BRBandRejectButterworthFilter(Key, std::vector<double> values) : BRKernelEffect(std::move(values)) {}
};

using BRBandRejectButterworthFilterAudioUnit = BRKernelAudioUnit<BRBandRejectButterworthFilter>;
