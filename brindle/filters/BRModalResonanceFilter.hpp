/*
 * Ties frequency and quality factor to positions 0 and 1 of a kernel effect, and names the
 * matching audio unit type.
 */
#pragma once
// One resonant mode at a frequency with a quality factor.
#include "brindle/effects/BRKernelNode.hpp"

class BRModalResonanceFilter : public BRKernelEffect<BRModalResonanceFilter> {
public:
    static constexpr const char* typeName = "ModalResonanceFilter";

    BR_KERNEL_NODE_PARAMETER(frequency, Frequency, 0)
    BR_KERNEL_NODE_PARAMETER(qualityFactor, QualityFactor, 1)

    static std::shared_ptr<BRModalResonanceFilter> create(const std::shared_ptr<BRNode>& input = nullptr, double frequency = defaultFrequency(), double qualityFactor = defaultQualityFactor()) {
        // Arguments left out take the static defaults, so create() alone gives
        // {defaultFrequency(), defaultQualityFactor()} with no input.
        return make(input, std::vector<double>{frequency, qualityFactor});
    }

    BRModalResonanceFilter(Key, std::vector<double> values) : BRKernelEffect(std::move(values)) {}
};

using BRModalResonanceFilterAudioUnit = BRKernelAudioUnit<BRModalResonanceFilter>;
