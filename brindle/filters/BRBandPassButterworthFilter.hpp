/*
 * Declares a kernel-backed effect whose center frequency is parameter 0 and whose bandwidth is
 * parameter 1; create() lists its arguments in that order.
 */
#pragma once
// Band-pass Butterworth filter.
#include "brindle/effects/BRKernelNode.hpp"

class BRBandPassButterworthFilter : public BRKernelEffect<BRBandPassButterworthFilter> {
public:
    static constexpr const char* typeName = "BandPassButterworthFilter";

    BR_KERNEL_NODE_PARAMETER(centerFrequency, CenterFrequency, 0)
    BR_KERNEL_NODE_PARAMETER(bandwidth, Bandwidth, 1)

    static std::shared_ptr<BRBandPassButterworthFilter> create(const std::shared_ptr<BRNode>& input = nullptr, double centerFrequency = defaultCenterFrequency(), double bandwidth = defaultBandwidth()) {
        // Both entries are doubles, so swapping them would compile and give the center frequency's
        // value to the bandwidth.
        return make(input, std::vector<double>{centerFrequency, bandwidth});
    }

    BRBandPassButterworthFilter(Key, std::vector<double> values) : BRKernelEffect(std::move(values)) {}
};

using BRBandPassButterworthFilterAudioUnit = BRKernelAudioUnit<BRBandPassButterworthFilter>;
