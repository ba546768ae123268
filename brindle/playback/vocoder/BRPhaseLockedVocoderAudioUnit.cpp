/*
 * Hands the generic kernel generator unit one shared description of the vocoder, so that the
 * kernel factory, the parameter addresses 0 to 2 and the ramp address 3 stand in a single table.
 */
#include "brindle/playback/vocoder/BRPhaseLockedVocoderAudioUnit.hpp"

#include "brindle/kernels/generators/BRPhaseLockedVocoderDSP.hpp"

BRPhaseLockedVocoderAudioUnit::BRPhaseLockedVocoderAudioUnit(const AudioComponentDescription& desc,
                                                             AudioComponentInstantiationOptions options)
    : BRKernelGeneratorAudioUnit(desc, options, Spec()) {}

const BRKernelNodeInfo& BRPhaseLockedVocoderAudioUnit::Spec() {
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid.
    static const BRKernelNodeInfo info{
        "PhaseLockedVocoder",
        "minc",
        createPhaseLockedVocoderDSP,
        {{"position", "Position", 0, 0, 1000, AudioUnitParameterUnit::Generic, 0},
         {"amplitude", "Amplitude", 1, 0, 1, AudioUnitParameterUnit::Generic, 0},
         {"pitchRatio", "Pitch Ratio", 2, 0, 1000, AudioUnitParameterUnit::Generic, 1}},
        3,
        "init(file:position:amplitude:pitchRatio:)",
        "augn"};
    return info;
}
