/*
 * Declares a kernel-backed effect with ten parameters, numbered 0 to 9. create() passes its
 * arguments to make() as one list in that same order, and the constructor moves the list on to the
 * base. The class adds no data members, so the values live in the base.
 */
#pragma once
// Two-band feedback-delay reverb with two peaking equalisers; fully wet by default.
#include "brindle/effects/BRKernelNode.hpp"

class BRZitaReverb : public BRKernelEffect<BRZitaReverb> {
public:
    static constexpr const char* typeName = "ZitaReverb";

    // The last macro argument is the parameter's number. It matches the value's place in the list
    // built by create(), so inserting a parameter in the middle means renumbering those after it
    // and moving the list entry too.
    BR_KERNEL_NODE_PARAMETER(predelay, Predelay, 0)
    BR_KERNEL_NODE_PARAMETER(crossoverFrequency, CrossoverFrequency, 1)
    BR_KERNEL_NODE_PARAMETER(lowReleaseTime, LowReleaseTime, 2)
    BR_KERNEL_NODE_PARAMETER(midReleaseTime, MidReleaseTime, 3)
    BR_KERNEL_NODE_PARAMETER(dampingFrequency, DampingFrequency, 4)
    BR_KERNEL_NODE_PARAMETER(equalizerFrequency1, EqualizerFrequency1, 5)
    BR_KERNEL_NODE_PARAMETER(equalizerLevel1, EqualizerLevel1, 6)
    BR_KERNEL_NODE_PARAMETER(equalizerFrequency2, EqualizerFrequency2, 7)
    BR_KERNEL_NODE_PARAMETER(equalizerLevel2, EqualizerLevel2, 8)
    BR_KERNEL_NODE_PARAMETER(dryWetMix, DryWetMix, 9)

    static std::shared_ptr<BRZitaReverb> create(const std::shared_ptr<BRNode>& input = nullptr, double predelay = defaultPredelay(), double crossoverFrequency = defaultCrossoverFrequency(), double lowReleaseTime = defaultLowReleaseTime(), double midReleaseTime = defaultMidReleaseTime(), double dampingFrequency = defaultDampingFrequency(), double equalizerFrequency1 = defaultEqualizerFrequency1(), double equalizerLevel1 = defaultEqualizerLevel1(), double equalizerFrequency2 = defaultEqualizerFrequency2(), double equalizerLevel2 = defaultEqualizerLevel2(), double dryWetMix = defaultDryWetMix()) {
        // The position carries the meaning: equalizerLevel1 is the seventh entry and has number 6,
        // dryWetMix is the tenth and has number 9.
        return make(input, std::vector<double>{predelay, crossoverFrequency, lowReleaseTime, midReleaseTime, dampingFrequency, equalizerFrequency1, equalizerLevel1, equalizerFrequency2, equalizerLevel2, dryWetMix});
    }

    BRZitaReverb(Key, std::vector<double> values) : BRKernelEffect(std::move(values)) {}
};

using BRZitaReverbAudioUnit = BRKernelAudioUnit<BRZitaReverb>;
