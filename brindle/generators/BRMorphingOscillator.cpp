/*
 * Plays a morph across four wave tables held by the node. Creation settles which tables are used,
 * the adoption hook sends them to the unit before it is connected, and parameter values are
 * converted on their way to the kernel.
 */
#include "brindle/generators/BRMorphingOscillator.hpp"

#include "brindle/generators/BRBankNode.hpp"

std::vector<BRTable> BRMorphingOscillator::defaultWaveforms() { return BRDefaultFourTables(); }

std::shared_ptr<BRMorphingOscillator> BRMorphingOscillator::create(std::vector<BRTable> waveformArray,
                                                                   double frequency, double amplitude, double index,
                                                                   double detuningOffset, double detuningMultiplier,
                                                                   double phase) {
    if (!BRCheckFourTables("BRMorphingOscillator", waveformArray)) waveformArray = defaultWaveforms();
    return make(nullptr, std::move(waveformArray),
                std::vector<double>{frequency, amplitude, index, detuningOffset, detuningMultiplier}, phase);
}

void BRMorphingOscillator::unitAdoptedBeforeConnecting() {
    // A table's place in the array is its slot number, so the order decides what each index value
    // plays.
    for (std::size_t i = 0; i < waveformArray_.size(); ++i)
        internalAU()->sendIndividualWaveform(static_cast<std::uint32_t>(i), waveformArray_[i]);
    // Called once after the last table, so one new allocation takes up all four.
    internalAU()->bindSentTables();
}

AUValue BRMorphingOscillator::unitValue(std::size_t i, double v) const {
    // Parameter 2 is the index, the one value rescaled: 1.5 becomes 1.5 / 3 = 0.5, and 3 becomes
    // 1.
    if (i != 2) return static_cast<AUValue>(v);
    return static_cast<float>(v) / static_cast<float>(kTableCount - 1);
}
