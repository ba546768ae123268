/*
 * Declares the node by pairing a list of parameters with a list of starting values. create() puts
 * `index` first and the seven shared envelope, bend and vibrato values after it, and the
 * constructor names `index` and its kernel address ahead of the shared parameters. The four tables
 * travel beside the values to the base class.
 */
#pragma once
// Morphing oscillator bank: one oscillator per note blending across four tables (`index` 0 the
// first, 3 the last; the tree declares 0…1, the unit plays 0…3).
#include "brindle/generators/BRBankNode.hpp"
#include "brindle/kernels/synths/BRBankAudioUnit.hpp"

class BRMorphingOscillatorBank
    : public BRFourTableBankNode<BRMorphingOscillatorBank, BRMorphingOscillatorBankAudioUnit> {
public:
    static constexpr const char* typeName = "BRMorphingOscillatorBank";
    static constexpr const char* subtype = "morb";

    BR_POLY_NODE_PROPERTY(index, Index)
    BR_BANK_SHARED_PROPERTIES

    static std::shared_ptr<BRMorphingOscillatorBank> create(std::vector<BRTable> waveformArray = BRDefaultFourTables(),
                                                            double index = 0, double attackDuration = 0.1,
                                                            double decayDuration = 0.1, double sustainLevel = 1,
                                                            double releaseDuration = 0.1, double pitchBend = 0,
                                                            double vibratoDepth = 0, double vibratoRate = 0) {
        // The values carry no names, so position decides: index is 0, attackDuration 1 and
        // vibratoRate 7. A new property has to enter this list and the constructor's parameter
        // list at the same place.
        return makeNode(std::move(waveformArray),
                        std::vector<double>{index, attackDuration, decayDuration, sustainLevel, releaseDuration,
                                            pitchBend, vibratoDepth, vibratoRate});
    }
    void reset() {
        // Until there is a unit the call does nothing.
        if (internalAU()) internalAU()->reset();
    }

    BRMorphingOscillatorBank(Key, std::vector<BRTable> waveformArray, std::vector<double> values)
        : BRFourTableBankNode(withShared({{"index", BRMorphingOscillatorBankDSPKernel::indexAddress}}),
                              std::move(values), std::move(waveformArray)) {}
};
