#pragma once
// FM filter synth: a carrier and modulator pair per note over one table, through the voice's
// envelope and filter. Its unit's addresses 19 and 20 are the modulator's, so the node binds no
// pitch envelope. Shares the "fmob" subtype with the FM bank.
#include "brindle/generators/BRFilterSynth.hpp"

class BRFMOscillatorFilterSynth
    : public BRSingleTableBankNode<BRFMOscillatorFilterSynth, BRFMOscillatorFilterSynthAudioUnit> {
public:
    static constexpr const char* typeName = "BRFMOscillatorFilterSynth";
    static constexpr const char* subtype = "fmob";

    BR_POLY_NODE_PROPERTY(carrierMultiplier, CarrierMultiplier)
    BR_POLY_NODE_PROPERTY(modulatingMultiplier, ModulatingMultiplier)
    BR_POLY_NODE_PROPERTY(modulationIndex, ModulationIndex)
    BR_FILTER_SYNTH_STANDARD_PROPERTIES

    static std::shared_ptr<BRFMOscillatorFilterSynth> create(BRTable waveform = BRTable(),
                                                             double carrierMultiplier = 1,
                                                             double modulatingMultiplier = 1,
                                                             double modulationIndex = 1,
                                                             BR_FILTER_SYNTH_STANDARD_ARGUMENTS) {
        return makeNode(std::move(waveform), std::vector<double>{carrierMultiplier, modulatingMultiplier,
                                                                 modulationIndex, BR_FILTER_SYNTH_STANDARD_VALUES});
    }
    void setWaveform(std::optional<BRTable> table) { assignWaveform(std::move(table)); }

    BRFMOscillatorFilterSynth(Key, BRTable waveform, std::vector<double> values)
        : BRSingleTableBankNode(
              BRFilterSynthParameters::standard(
                  {{"carrierMultiplier", BRFMOscillatorFilterSynthDSPKernel::carrierMultiplierAddress},
                   {"modulatingMultiplier", BRFMOscillatorFilterSynthDSPKernel::modulatingMultiplierAddress},
                   {"modulationIndex", BRFMOscillatorFilterSynthDSPKernel::modulationIndexAddress}}),
              std::move(values), std::move(waveform)) {}
};
