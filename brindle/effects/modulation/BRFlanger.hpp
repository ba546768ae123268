/*
 * Exposes four sweep and mix settings as kernel parameters; create() packs them into one list,
 * which make() passes to the constructor and on to the base class.
 */
#pragma once
// Flanger: a 0.01 … 10 ms delay swept over a triangle, mixed with the input.
#include "brindle/effects/BRKernelNode.hpp"

class BRFlanger : public BRKernelEffect<BRFlanger> {
public:
    static constexpr const char* typeName = "Flanger";

    BR_KERNEL_NODE_PARAMETER(frequency, Frequency, 0)
    BR_KERNEL_NODE_PARAMETER(depth, Depth, 1)
    BR_KERNEL_NODE_PARAMETER(feedback, Feedback, 2)
    BR_KERNEL_NODE_PARAMETER(dryWetMix, DryWetMix, 3)

    static std::shared_ptr<BRFlanger> create(const std::shared_ptr<BRNode>& input = nullptr, double frequency = defaultFrequency(), double depth = defaultDepth(), double feedback = defaultFeedback(), double dryWetMix = defaultDryWetMix()) {
        // The list follows the indexes given to the macros, 0 to 3; swapping two entries would
        // still compile.
        return make(input, std::vector<double>{frequency, depth, feedback, dryWetMix});
    }

    BRFlanger(Key, std::vector<double> values) : BRKernelEffect(std::move(values)) {}
};

using BRFlangerAudioUnit = BRKernelAudioUnit<BRFlanger>;
