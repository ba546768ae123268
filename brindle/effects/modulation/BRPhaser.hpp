/*
 * Publishes nine kernel parameters through a node that adds no state of its own. Starting values
 * travel from create() through make() to the constructor as one list, and the base class takes
 * them from there.
 */
#pragma once
// Phaser: notches swept by a low-frequency oscillator.
#include "brindle/effects/BRKernelNode.hpp"

class BRPhaser : public BRKernelEffect<BRPhaser> {
public:
    static constexpr const char* typeName = "Phaser";

    BR_KERNEL_NODE_PARAMETER(notchMinimumFrequency, NotchMinimumFrequency, 0)
    BR_KERNEL_NODE_PARAMETER(notchMaximumFrequency, NotchMaximumFrequency, 1)
    BR_KERNEL_NODE_PARAMETER(notchWidth, NotchWidth, 2)
    BR_KERNEL_NODE_PARAMETER(notchFrequency, NotchFrequency, 3)
    BR_KERNEL_NODE_PARAMETER(vibratoMode, VibratoMode, 4)
    BR_KERNEL_NODE_PARAMETER(depth, Depth, 5)
    BR_KERNEL_NODE_PARAMETER(feedback, Feedback, 6)
    BR_KERNEL_NODE_PARAMETER(inverted, Inverted, 7)
    BR_KERNEL_NODE_PARAMETER(lfoBPM, LfoBPM, 8)

    static std::shared_ptr<BRPhaser> create(const std::shared_ptr<BRNode>& input = nullptr, double notchMinimumFrequency = defaultNotchMinimumFrequency(), double notchMaximumFrequency = defaultNotchMaximumFrequency(), double notchWidth = defaultNotchWidth(), double notchFrequency = defaultNotchFrequency(), double vibratoMode = defaultVibratoMode(), double depth = defaultDepth(), double feedback = defaultFeedback(), double inverted = defaultInverted(), double lfoBPM = defaultLfoBPM()) {
        // Position is all that ties a value to its parameter: inverted is eighth here because its
        // index is 7. All nine are doubles, the two switch-like ones included, so a wrong order
        // compiles without a warning.
        return make(input, std::vector<double>{notchMinimumFrequency, notchMaximumFrequency, notchWidth, notchFrequency, vibratoMode, depth, feedback, inverted, lfoBPM});
    }

    BRPhaser(Key, std::vector<double> values) : BRKernelEffect(std::move(values)) {}
};

using BRPhaserAudioUnit = BRKernelAudioUnit<BRPhaser>;
