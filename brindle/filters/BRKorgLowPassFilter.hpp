/*
 * Declares a kernel-backed effect with the cutoff at 0, the resonance at 1 and the saturation at
 * 2; the class holds no data members of its own.
 */
#pragma once
// Resonant low-pass with saturation.
#include "brindle/effects/BRKernelNode.hpp"

class BRKorgLowPassFilter : public BRKernelEffect<BRKorgLowPassFilter> {
public:
    static constexpr const char* typeName = "KorgLowPassFilter";

    BR_KERNEL_NODE_PARAMETER(cutoffFrequency, CutoffFrequency, 0)
    BR_KERNEL_NODE_PARAMETER(resonance, Resonance, 1)
    BR_KERNEL_NODE_PARAMETER(saturation, Saturation, 2)

    static std::shared_ptr<BRKorgLowPassFilter> create(const std::shared_ptr<BRNode>& input = nullptr, double cutoffFrequency = defaultCutoffFrequency(), double resonance = defaultResonance(), double saturation = defaultSaturation()) {
        // A further parameter would take number 3 and go at the end of this list, which leaves the
        // existing positions as they are.
        return make(input, std::vector<double>{cutoffFrequency, resonance, saturation});
    }

    BRKorgLowPassFilter(Key, std::vector<double> values) : BRKernelEffect(std::move(values)) {}
};

using BRKorgLowPassFilterAudioUnit = BRKernelAudioUnit<BRKorgLowPassFilter>;
