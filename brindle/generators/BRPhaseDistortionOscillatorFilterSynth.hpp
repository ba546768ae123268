#pragma once
// Phase-distortion filter synth: a phase-bent table oscillator per note, through the voice's
// envelope and filter. Its table is sent only while it is made. The unit publishes 0…1 for
// `phaseDistortion` but plays −1…1. Shares the "phdb" subtype with the phase-distortion bank.
#include "brindle/generators/BRFilterSynth.hpp"

class BRPhaseDistortionOscillatorFilterSynth
    : public BRSingleTableBankNode<BRPhaseDistortionOscillatorFilterSynth,
                                   BRPhaseDistortionOscillatorFilterSynthAudioUnit> {
public:
    static constexpr const char* typeName = "BRPhaseDistortionOscillatorFilterSynth";
    static constexpr const char* subtype = "phdb";

    BR_POLY_NODE_PROPERTY(phaseDistortion, PhaseDistortion)
    BR_FILTER_SYNTH_STANDARD_PROPERTIES

    static std::shared_ptr<BRPhaseDistortionOscillatorFilterSynth> create(BRTable waveform = BRTable(),
                                                                          double phaseDistortion = 0,
                                                                          BR_FILTER_SYNTH_STANDARD_ARGUMENTS) {
        return makeNode(std::move(waveform), std::vector<double>{phaseDistortion, BR_FILTER_SYNTH_STANDARD_VALUES});
    }

    BRPhaseDistortionOscillatorFilterSynth(Key, BRTable waveform, std::vector<double> values)
        : BRSingleTableBankNode(
              BRFilterSynthParameters::standard(
                  {{"phaseDistortion", BRPhaseDistortionOscillatorFilterSynthDSPKernel::phaseDistortionAddress}}),
              std::move(values), std::move(waveform)) {}
};
