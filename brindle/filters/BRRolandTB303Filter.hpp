/*
 * Declares a kernel effect with four values, each reached by name through its macro and passed in
 * as one vector by create.
 */
#pragma once
// Resonant low-pass of the bass-synth kind.
#include "brindle/effects/BRKernelNode.hpp"

class BRRolandTB303Filter : public BRKernelEffect<BRRolandTB303Filter> {
public:
    static constexpr const char* typeName = "RolandTB303Filter";

    BR_KERNEL_NODE_PARAMETER(cutoffFrequency, CutoffFrequency, 0)
    BR_KERNEL_NODE_PARAMETER(resonance, Resonance, 1)
    BR_KERNEL_NODE_PARAMETER(distortion, Distortion, 2)
    BR_KERNEL_NODE_PARAMETER(resonanceAsymmetry, ResonanceAsymmetry, 3)

    static std::shared_ptr<BRRolandTB303Filter> create(const std::shared_ptr<BRNode>& input = nullptr, double cutoffFrequency = defaultCutoffFrequency(), double resonance = defaultResonance(), double distortion = defaultDistortion(), double resonanceAsymmetry = defaultResonanceAsymmetry()) {
        // All four are doubles, so the compiler can't catch a swap: resonance is element 1 and
        // resonanceAsymmetry element 3, and trading them would compile unnoticed.
        return make(input, std::vector<double>{cutoffFrequency, resonance, distortion, resonanceAsymmetry});
    }

    BRRolandTB303Filter(Key, std::vector<double> values) : BRKernelEffect(std::move(values)) {}
};

using BRRolandTB303FilterAudioUnit = BRKernelAudioUnit<BRRolandTB303Filter>;
