#include "tessaline/audio/Fatten.hpp"

Fatten::Fatten() {
    inputMixer = BRMixer::create();
    delay = BRDelay::create(inputMixer, 0.04, 0.5, 15000, 1);
    pannedDelay = BRPanner::create(delay, 1);
    pannedSource = BRPanner::create(inputMixer, -1);
    wet = BRMixer::create({pannedDelay, pannedSource});
    // The balance 0 is stored, not applied: dry and wet enter at 0.5 each.
    dryWetMix = BRDryWetMixer::create(inputMixer, wet, 0);
    setAvAudioNode(dryWetMix->avAudioNode());
}
