#pragma once
// Morphing oscillator bank: one oscillator per note blending across four tables (`index` 0 the
// first, 3 the last). The unit holds exactly four tables: any other number is refused with a
// log line (construction then takes the default four, an assignment keeps the tables).
#include "brindle/generators/BRBankNode.hpp"
#include "brindle/kernels/synths/BRBankAudioUnit.hpp"

class BRMorphingOscillatorBank : public BRBankNode<BRMorphingOscillatorBank, BRMorphingOscillatorBankAudioUnit> {
public:
    static constexpr const char* typeName = "BRMorphingOscillatorBank";
    static constexpr const char* subtype = "morb";

    BR_BANK_PARAMETER(index, Index, 0)

    static std::shared_ptr<BRMorphingOscillatorBank> create(std::vector<BRTable> waveformArray,
                                                            double index = 0, double attackDuration = 0.1,
                                                            double decayDuration = 0.1, double sustainLevel = 1,
                                                            double releaseDuration = 0.1, double pitchBend = 0,
                                                            double vibratoDepth = 0, double vibratoRate = 0);
    static std::shared_ptr<BRMorphingOscillatorBank> create();

    const std::vector<BRTable>& waveformArray() const { return waveformArray_; }
    void setWaveformArray(std::vector<BRTable> tables);
    void reset() {
        if (internalAU()) internalAU()->reset();
    }

    BRMorphingOscillatorBank(Key, std::vector<BRTable> waveformArray, std::vector<double> values)
        : BRBankNode(withShared({{"index", BRMorphingOscillatorBankDSPKernel::indexAddress}}), std::move(values)),
          waveformArray_(std::move(waveformArray)) {}

private:
    void sendWaveData() override;
    void sendPoints();

    std::vector<BRTable> waveformArray_;
    std::int64_t tableSize_ = 0;
};
