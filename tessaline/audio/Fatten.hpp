#pragma once
// A stereo widener: the input hard left, and hard right the input delayed by 40 ms with feedback
// 0.5, the two blended with the dry input at 0.5 each until `dryWetMix.balance` is set.
// Connections made to the node land on `inputMixer`. The instrument's graph does not use it.
#include <memory>

#include "brindle/effects/delay/BRDelay.hpp"
#include "brindle/effects/mixing/BRDryWetMixer.hpp"
#include "brindle/effects/mixing/BRPanner.hpp"
#include "brindle/internals/BRMixer.hpp"

class Fatten : public BRNode {
public:
    Fatten();
    std::shared_ptr<AVAudioNode> inputNode() const override { return inputMixer->avAudioNode(); }

    std::shared_ptr<BRDryWetMixer> dryWetMix;
    std::shared_ptr<BRDelay> delay;
    std::shared_ptr<BRPanner> pannedDelay;
    std::shared_ptr<BRPanner> pannedSource;
    std::shared_ptr<BRMixer> wet;
    std::shared_ptr<BRMixer> inputMixer;
};
