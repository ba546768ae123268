#pragma once
// ADSR envelope over the input. start() opens its gate and stop() closes it; it multiplies even
// while stopped, so a new envelope is silent until its first start(). Values are not clamped.
#include "brindle/effects/BRKernelNode.hpp"

class BRAmplitudeEnvelope : public BRKernelEffect<BRAmplitudeEnvelope> {
public:
    static constexpr const char* typeName = "AmplitudeEnvelope";

    BR_KERNEL_NODE_PARAMETER(attackDuration, AttackDuration, 0)
    BR_KERNEL_NODE_PARAMETER(decayDuration, DecayDuration, 1)
    BR_KERNEL_NODE_PARAMETER(sustainLevel, SustainLevel, 2)
    BR_KERNEL_NODE_PARAMETER(releaseDuration, ReleaseDuration, 3)

    static std::shared_ptr<BRAmplitudeEnvelope> create(const std::shared_ptr<BRNode>& input = nullptr, double attackDuration = defaultAttackDuration(), double decayDuration = defaultDecayDuration(), double sustainLevel = defaultSustainLevel(), double releaseDuration = defaultReleaseDuration()) {
        return make(input, std::vector<double>{attackDuration, decayDuration, sustainLevel, releaseDuration});
    }

    BRAmplitudeEnvelope(Key, std::vector<double> values) : BRKernelEffect(std::move(values)) {}
};

using BRAmplitudeEnvelopeAudioUnit = BRKernelAudioUnit<BRAmplitudeEnvelope>;
