#pragma once
// Oscillator filter synth: a wave-table oscillator per note over one table, through the voice's
// envelope and filter. Shares the "oscb" subtype with the oscillator bank.
#include "brindle/generators/BRFilterSynth.hpp"

class BROscillatorFilterSynth
    : public BRSingleTableBankNode<BROscillatorFilterSynth, BROscillatorFilterSynthAudioUnit> {
public:
    static constexpr const char* typeName = "BROscillatorFilterSynth";
    static constexpr const char* subtype = "oscb";

    BR_FILTER_SYNTH_STANDARD_PROPERTIES

    static std::shared_ptr<BROscillatorFilterSynth> create(BRTable waveform = BRTable(),
                                                           BR_FILTER_SYNTH_STANDARD_ARGUMENTS) {
        return makeNode(std::move(waveform), std::vector<double>{BR_FILTER_SYNTH_STANDARD_VALUES});
    }
    void setWaveform(std::optional<BRTable> table) { assignWaveform(std::move(table)); }
    void reset() {
        if (internalAU()) internalAU()->reset();
    }

    BROscillatorFilterSynth(Key, BRTable waveform, std::vector<double> values)
        : BRSingleTableBankNode(BRFilterSynthParameters::standard({}), std::move(values), std::move(waveform)) {}
};
