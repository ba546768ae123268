#pragma once
// The vocoder node's generator unit over `createPhaseLockedVocoderDSP`: parameters "position"
// (0, seconds 0…1000), "amplitude" (1, 0…1) and "pitchRatio" (2, 0…1000), initially 0, 0 and 1;
// address 3 sets the kernel's ramp duration in seconds. The node writes the unit's fields beside
// each value it sends.
#include "brindle/generators/BRKernelGenerator.hpp"

class BRPhaseLockedVocoderAudioUnit : public BRKernelGeneratorAudioUnit {
public:
    BRPhaseLockedVocoderAudioUnit(const AudioComponentDescription& componentDescription,
                                  AudioComponentInstantiationOptions options = 0);
    static const BRKernelNodeInfo& Spec();

    double position = 0;
    double amplitude = 0;
    double pitchRatio = 1;
};
