/*
 * Supplies the wave table of an auto-panner: create substitutes a default table when none is
 * given, and unitAdopted copies the node's table into the unit point by point.
 */
#include "brindle/effects/mixing/BRAutoPanner.hpp"

#include <limits>

void BRUploadWaveform(BRAudioUnitBase& unit, const BRTable& table) {
    // The count is passed on in 32 bits, so a longer table is cut to its first 2147483647 points.
    const std::int64_t count = std::min<std::int64_t>(table.count(), std::numeric_limits<std::int32_t>::max());
    unit.setupWaveform(static_cast<std::int32_t>(count));
    for (std::int64_t i = 0; i < count; ++i) unit.setWaveformValue(table[i], static_cast<std::uint32_t>(i));
}

std::shared_ptr<BRAutoPanner> BRAutoPanner::create(const std::shared_ptr<BRNode>& input, double frequency,
                                                   double depth, std::shared_ptr<BRTable> waveform) {
    if (!waveform) waveform = std::make_shared<BRTable>(BRTableType::positiveSine, 0.0f, 4096);
    return make(input, frequency, depth, std::move(waveform));
}

void BRAutoPanner::unitAdopted() {
    if (waveform_) BRUploadWaveform(*unit(), *waveform_);
}
