/*
 * Makes a bank node from one table and the seven shared envelope, bend and vibrato values.
 * create() hands them to the single-table base, which also takes the later table changes passed on
 * by setWaveform(). The bank has no parameter of its own, so the shared list alone sets the order
 * of the values.
 */
#pragma once
// Oscillator bank: one wave-table oscillator per note over one shared table.
#include "brindle/generators/BRBankNode.hpp"
#include "brindle/kernels/synths/BRBankAudioUnit.hpp"

class BROscillatorBank : public BRSingleTableBankNode<BROscillatorBank, BROscillatorBankAudioUnit> {
public:
    static constexpr const char* typeName = "BROscillatorBank";
    static constexpr const char* subtype = "oscb";

    BR_BANK_SHARED_PROPERTIES

    static std::shared_ptr<BROscillatorBank> create(BRTable waveform = BRTable(), double attackDuration = 0.1,
                                                    double decayDuration = 0.1, double sustainLevel = 1,
                                                    double releaseDuration = 0.1, double pitchBend = 0,
                                                    double vibratoDepth = 0, double vibratoRate = 0) {
        // Here attackDuration is value 0 and vibratoRate value 6, one place earlier than in the
        // banks that put a parameter of their own first.
        return makeNode(std::move(waveform), std::vector<double>{attackDuration, decayDuration, sustainLevel,
                                                                 releaseDuration, pitchBend, vibratoDepth,
                                                                 vibratoRate});
    }
    void setWaveform(std::optional<BRTable> table) { assignWaveform(std::move(table)); }
    void reset() {
        // A reset before the unit exists is dropped, not kept for later.
        if (internalAU()) internalAU()->reset();
    }

    // The empty list adds nothing to the shared parameters, in step with create().
    BROscillatorBank(Key, BRTable waveform, std::vector<double> values)
        : BRSingleTableBankNode(withShared({}), std::move(values), std::move(waveform)) {}
};
