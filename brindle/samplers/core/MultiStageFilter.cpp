/*
 * Runs the same low-pass settings through several sections, of which only the first `stages` are
 * updated.
 */
#include "brindle/samplers/core/MultiStageFilter.hpp"

#include <algorithm>

namespace BrindleCore {

void MultiStageFilter::init(double rate) {
    for (auto& s : stage) s.init(rate);
}

void MultiStageFilter::setStages(int n) {
    stages = std::clamp(n, 0, maxStages);
    // Newly enabled stages may hold old settings, so they take stage 0's.
    for (int i = 1; i < stages; ++i) stage[i].setParameters(stage[0].lastCutoff, stage[0].lastResonance);
}

void MultiStageFilter::setParameters(double cutoffHz, double resonance) {
    for (int i = 0; i < stages; ++i) stage[i].setParameters(cutoffHz, resonance);
}

}  // namespace BrindleCore
