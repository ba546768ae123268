/*
 * Declares a three-value kernel effect whose factory and macros agree on one order of parameters.
 */
#pragma once
// Three-pole resonant low-pass; distortion comes first, in the addresses as in create.
#include "brindle/effects/BRKernelNode.hpp"

class BRThreePoleLowpassFilter : public BRKernelEffect<BRThreePoleLowpassFilter> {
public:
    static constexpr const char* typeName = "ThreePoleLowpassFilter";

    BR_KERNEL_NODE_PARAMETER(distortion, Distortion, 0)
    BR_KERNEL_NODE_PARAMETER(cutoffFrequency, CutoffFrequency, 1)
    BR_KERNEL_NODE_PARAMETER(resonance, Resonance, 2)

    static std::shared_ptr<BRThreePoleLowpassFilter> create(const std::shared_ptr<BRNode>& input = nullptr, double distortion = defaultDistortion(), double cutoffFrequency = defaultCutoffFrequency(), double resonance = defaultResonance()) {
        // Unlike BRMoogLadder and BRRolandTB303Filter, where the cutoff is element 0, it is
        // element 1 here, so the first number after the input is the distortion: create(input,
        // 0.5, 1000) sets distortion 0.5 and cutoff 1000.
        return make(input, std::vector<double>{distortion, cutoffFrequency, resonance});
    }

    BRThreePoleLowpassFilter(Key, std::vector<double> values) : BRKernelEffect(std::move(values)) {}
};

using BRThreePoleLowpassFilterAudioUnit = BRKernelAudioUnit<BRThreePoleLowpassFilter>;
