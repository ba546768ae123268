/*
 * Gives the single-table bank frame what is particular to FM: three parameters of its own, a
 * subtype and a creation signature. The constructor pairs parameter names with kernel addresses,
 * while create() supplies bare numbers, so names and values meet by position alone. The base keeps
 * the table, and later table changes go through it as well.
 */
#pragma once
// FM oscillator bank: one carrier and modulator pair per note over one shared table.
#include "brindle/generators/BRBankNode.hpp"
#include "brindle/kernels/synths/BRBankAudioUnit.hpp"

class BRFMOscillatorBank : public BRSingleTableBankNode<BRFMOscillatorBank, BRFMOscillatorBankAudioUnit> {
public:
    static constexpr const char* typeName = "BRFMOscillatorBank";
    // The FM filter synth has the same subtype, so the subtype alone does not tell the two nodes
    // apart.
    static constexpr const char* subtype = "fmob";

    BR_POLY_NODE_PROPERTY(carrierMultiplier, CarrierMultiplier)
    BR_POLY_NODE_PROPERTY(modulatingMultiplier, ModulatingMultiplier)
    BR_POLY_NODE_PROPERTY(modulationIndex, ModulationIndex)

    BR_BANK_SHARED_PROPERTIES

    static std::shared_ptr<BRFMOscillatorBank> create(BRTable waveform = BRTable(), double carrierMultiplier = 1,
                                                      double modulatingMultiplier = 1, double modulationIndex = 1,
                                                      double attackDuration = 0.1, double decayDuration = 0.1,
                                                      double sustainLevel = 1, double releaseDuration = 0.1,
                                                      double pitchBend = 0, double vibratoDepth = 0,
                                                      double vibratoRate = 0) {
        // Three FM values come first, then the seven shared ones, ten in all. Since they are all
        // doubles, a swapped pair would still compile and land on the wrong parameters.
        return makeNode(std::move(waveform),
                        std::vector<double>{carrierMultiplier, modulatingMultiplier, modulationIndex, attackDuration,
                                            decayDuration, sustainLevel, releaseDuration, pitchBend, vibratoDepth,
                                            vibratoRate});
    }
    // An empty optional is accepted here and left to assignWaveform() to handle.
    void setWaveform(std::optional<BRTable> table) { assignWaveform(std::move(table)); }

    BRFMOscillatorBank(Key, BRTable waveform, std::vector<double> values)
        : BRSingleTableBankNode(withShared({{"carrierMultiplier", BRFMOscillatorBankDSPKernel::carrierMultiplierAddress},
                                            {"modulatingMultiplier",
                                             BRFMOscillatorBankDSPKernel::modulatingMultiplierAddress},
                                            {"modulationIndex", BRFMOscillatorBankDSPKernel::modulationIndexAddress}}),
                                std::move(values), std::move(waveform)) {}
};
