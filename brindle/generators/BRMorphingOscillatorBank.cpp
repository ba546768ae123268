/*
 * Fills the bank's four wave tables in the audio unit, in full at set-up and by points alone
 * afterwards. sendWaveData() sets up a size for each table, sends its points and leaves the last
 * size in tableSize_. setWaveformArray() swaps the node's tables and, when there is a unit, has
 * sendPoints() rewrite the points within that size without setting the tables up again.
 */
#include "brindle/generators/BRMorphingOscillatorBank.hpp"

#include "brindle/generators/BRMorphingOscillator.hpp"
#include "brindle/internals/BRLog.hpp"

namespace {
bool fourTables(const std::vector<BRTable>& tables) {
    if (tables.size() == BRMorphingOscillator::kTableCount) return true;
    BRLog("BRMorphingOscillatorBank needs exactly 4 tables, not ", tables.size());
    return false;
}
}  // namespace

std::shared_ptr<BRMorphingOscillatorBank> BRMorphingOscillatorBank::create(
    std::vector<BRTable> waveformArray, double index, double attackDuration, double decayDuration,
    double sustainLevel, double releaseDuration, double pitchBend, double vibratoDepth, double vibratoRate) {
    // A wrong number of tables is logged and replaced by the defaults, so a node is still made;
    // setWaveformArray() instead keeps the tables it has.
    if (!fourTables(waveformArray)) waveformArray = BRMorphingOscillator::defaultWaveforms();
    return makeNode(std::move(waveformArray),
                    std::vector<double>{index, attackDuration, decayDuration, sustainLevel, releaseDuration, pitchBend,
                                        vibratoDepth, vibratoRate});
}

std::shared_ptr<BRMorphingOscillatorBank> BRMorphingOscillatorBank::create() {
    return create(BRMorphingOscillator::defaultWaveforms());
}

void BRMorphingOscillatorBank::sendWaveData() {
    for (std::size_t n = 0; n < waveformArray_.size(); ++n) {
        // The unit keeps one size for the four: that of the last table set up.
        tableSize_ = std::min<std::int64_t>(waveformArray_[n].count(), INT32_MAX);
        internalAU()->setupWaveform(static_cast<std::uint32_t>(n), static_cast<std::int32_t>(tableSize_));
        for (std::int64_t i = 0; i < tableSize_; ++i)
            internalAU()->setWaveform(static_cast<std::uint32_t>(n), waveformArray_[n][i], static_cast<std::uint32_t>(i));
    }
}

void BRMorphingOscillatorBank::setWaveformArray(std::vector<BRTable> tables) {
    if (!fourTables(tables)) return;
    waveformArray_ = std::move(tables);
    // With no unit yet the new tables are only stored on the node.
    if (internalAU()) sendPoints();
}

void BRMorphingOscillatorBank::sendPoints() {
    for (std::size_t n = 0; n < waveformArray_.size(); ++n) {
        const BRTable& t = waveformArray_[n];
        // Holds the copy to the size set up: with tableSize_ at 2048, a 4096-point table sends
        // points 0 to 2047 and logs the cut.
        const std::int64_t fit = std::min<std::int64_t>(t.count(), tableSize_);
        if (fit < t.count()) logTableTooLong(t.count(), fit);
        for (std::int64_t i = 0; i < fit; ++i)
            internalAU()->setWaveform(static_cast<std::uint32_t>(n), t[i], static_cast<std::uint32_t>(i));
    }
}
