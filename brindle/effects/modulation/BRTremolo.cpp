/*
 * Makes sure a tremolo has a wave table and hands it to the unit.
 */
#include "brindle/effects/modulation/BRTremolo.hpp"

#include "brindle/effects/mixing/BRAutoPanner.hpp"

std::shared_ptr<BRTremolo> BRTremolo::create(const std::shared_ptr<BRNode>& input, double frequency, double depth,
                                             std::shared_ptr<BRTable> waveform) {
    if (!waveform) waveform = std::make_shared<BRTable>(BRTableType::positiveSine, 0.0f, 4096);
    return make(input, frequency, depth, std::move(waveform));
}

void BRTremolo::unitAdopted() {
    // After the reset below the pointer is null, so a repeated call would upload nothing.
    if (waveform_) BRUploadWaveform(*unit(), *waveform_);
    waveform_.reset();
}
