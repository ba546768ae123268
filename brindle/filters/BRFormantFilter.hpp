/*
 * Declares a kernel-backed effect with the center frequency at 0, the attack at 1 and the decay at
 * 2, and hands create()'s arguments to the base in that order.
 */
#pragma once
// Formant filter: a center frequency and the attack and decay of its impulse response.
#include "brindle/effects/BRKernelNode.hpp"

class BRFormantFilter : public BRKernelEffect<BRFormantFilter> {
public:
    static constexpr const char* typeName = "FormantFilter";

    BR_KERNEL_NODE_PARAMETER(centerFrequency, CenterFrequency, 0)
    BR_KERNEL_NODE_PARAMETER(attackDuration, AttackDuration, 1)
    BR_KERNEL_NODE_PARAMETER(decayDuration, DecayDuration, 2)

    static std::shared_ptr<BRFormantFilter> create(const std::shared_ptr<BRNode>& input = nullptr, double centerFrequency = defaultCenterFrequency(), double attackDuration = defaultAttackDuration(), double decayDuration = defaultDecayDuration()) {
        // Attack goes before decay, to match their numbers 1 and 2; both are doubles, so the
        // compiler would not notice an exchange.
        return make(input, std::vector<double>{centerFrequency, attackDuration, decayDuration});
    }

    BRFormantFilter(Key, std::vector<double> values) : BRKernelEffect(std::move(values)) {}
};

using BRFormantFilterAudioUnit = BRKernelAudioUnit<BRFormantFilter>;
