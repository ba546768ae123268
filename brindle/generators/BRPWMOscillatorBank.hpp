/*
 * Makes a bank node with one parameter of its own, the pulse width, ahead of the seven shared
 * ones. It derives from the plain bank base, so create() passes values alone and there is no table
 * to send or replace.
 */
#pragma once
// Pulse-width oscillator bank: one band-limited pulse per note; no table.
#include "brindle/generators/BRBankNode.hpp"
#include "brindle/kernels/synths/BRBankAudioUnit.hpp"

class BRPWMOscillatorBank : public BRBankNode<BRPWMOscillatorBank, BRPWMOscillatorBankAudioUnit> {
public:
    static constexpr const char* typeName = "BRPWMOscillatorBank";
    static constexpr const char* subtype = "pwmb";

    BR_POLY_NODE_PROPERTY(pulseWidth, PulseWidth)

    BR_BANK_SHARED_PROPERTIES

    static std::shared_ptr<BRPWMOscillatorBank> create(double pulseWidth = 0.5, double attackDuration = 0.1,
                                                       double decayDuration = 0.1, double sustainLevel = 1,
                                                       double releaseDuration = 0.1, double pitchBend = 0,
                                                       double vibratoDepth = 0, double vibratoRate = 0) {
        // pulseWidth is value 0 and the shared values fill 1 to 7, matching the constructor, which
        // gives withShared() the pulseWidth entry to go with them.
        return makeNode(std::vector<double>{pulseWidth, attackDuration, decayDuration, sustainLevel,
                                            releaseDuration, pitchBend, vibratoDepth, vibratoRate});
    }

    BRPWMOscillatorBank(Key, std::vector<double> values)
        : BRBankNode(withShared({{"pulseWidth", BRPWMOscillatorBankDSPKernel::pulseWidthAddress}}), std::move(values)) {}
};
