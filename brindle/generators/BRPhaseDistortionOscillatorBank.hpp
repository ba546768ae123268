/*
 * Makes a bank node from one table, the phase distortion amount and the seven shared envelope,
 * bend and vibrato values. create() passes the table and the values separately to the single-table
 * base. This class offers no setter for the table, unlike the plain oscillator bank.
 */
#pragma once
// Phase-distortion oscillator bank: one phase-bent table oscillator per note. The table is given
// at construction and kept.
#include "brindle/generators/BRBankNode.hpp"
#include "brindle/kernels/synths/BRBankAudioUnit.hpp"

class BRPhaseDistortionOscillatorBank
    : public BRSingleTableBankNode<BRPhaseDistortionOscillatorBank, BRPhaseDistortionOscillatorBankAudioUnit> {
public:
    static constexpr const char* typeName = "BRPhaseDistortionOscillatorBank";
    static constexpr const char* subtype = "phdb";

    BR_POLY_NODE_PROPERTY(phaseDistortion, PhaseDistortion)

    BR_BANK_SHARED_PROPERTIES

    static std::shared_ptr<BRPhaseDistortionOscillatorBank> create(
        BRTable waveform = BRTable(), double phaseDistortion = 0, double attackDuration = 0.1,
        double decayDuration = 0.1, double sustainLevel = 1, double releaseDuration = 0.1, double pitchBend = 0,
        double vibratoDepth = 0, double vibratoRate = 0) {
        // phaseDistortion takes position 0 and the shared values 1 to 7; the default of 0 leaves
        // the phase unbent.
        return makeNode(std::move(waveform),
                        std::vector<double>{phaseDistortion, attackDuration, decayDuration, sustainLevel,
                                            releaseDuration, pitchBend, vibratoDepth, vibratoRate});
    }

    // Names the one extra parameter with its kernel address, in the leading place that create()
    // gives its value.
    BRPhaseDistortionOscillatorBank(Key, BRTable waveform, std::vector<double> values)
        : BRSingleTableBankNode(
              withShared({{"phaseDistortion", BRPhaseDistortionOscillatorBankDSPKernel::phaseDistortionAddress}}),
              std::move(values), std::move(waveform)) {}
};
