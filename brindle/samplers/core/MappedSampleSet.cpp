/*
 * Builds, for each of 128 keys, the list of samples that may sound, then answers note and velocity
 * queries from those lists. The lists hold raw pointers into samples, so they must be rebuilt or
 * cleared whenever a sample is removed. keyMapReady is false while they are being rebuilt.
 */
#include "brindle/samplers/core/MappedSampleSet.hpp"

#include <algorithm>
#include <climits>
#include <cmath>

float MappedSampleSet::rootFrequency(int noteNumber) {
    return 440.0f * std::pow(2.0f, (static_cast<float>(noteNumber) - 69.0f) / 12.0f);
}

void MappedSampleSet::buildSimpleKeyMap(const std::array<float, 128>& keyFrequencies) {
    keyMapReady = false;
    for (int n = 0; n < 128; ++n) {
        auto& map = keyMaps[n];
        map.clear();
        if (samples.empty()) continue;
        const float key = keyFrequencies[n];
        float nearest = 1000000.0f;
        // The first pass finds the smallest distance and the second keeps every sample at it, so
        // velocity layers with one root all stay, in load order.
        for (auto& s : samples) nearest = std::min(nearest, std::fabs(rootFrequency(s->noteNumber) - key));
        for (auto& s : samples)
            if (std::fabs(rootFrequency(s->noteNumber) - key) == nearest) map.push_back(s.get());
    }
    keyMapReady = true;
}

void MappedSampleSet::buildKeyMap(const std::array<float, 128>& keyFrequencies) {
    keyMapReady = false;
    for (int n = 0; n < 128; ++n) {
        auto& map = keyMaps[n];
        map.clear();
        const float key = keyFrequencies[n];
        // Ranges are compared as frequencies, so a retuned key can fall into another sample's
        // range.
        for (auto& s : samples)
            if (rootFrequency(s->minimumNoteNumber) <= key && key <= rootFrequency(s->maximumNoteNumber))
                map.push_back(s.get());
    }
    keyMapReady = true;
}

void MappedSampleSet::clear() {
    keyMapReady = false;
    for (auto& map : keyMaps) map.clear();
    samples.clear();
}

MappedSample* MappedSampleSet::lookup(unsigned noteNumber, unsigned velocity) const {
    if (noteNumber > 127) return nullptr;
    const auto& map = keyMaps[noteNumber];
    // A lone sample plays at any velocity; its range is not checked.
    if (map.size() == 1) return map.front();
    const int v = velocity > INT_MAX ? INT_MAX : static_cast<int>(velocity);
    // Where ranges overlap, the sample loaded first wins.
    for (MappedSample* s : map)
        if (s->answersVelocity(v)) return s;
    return nullptr;
}

bool MappedSampleSet::holds(const BrindleCore::SampleBuffer* buffer) const {
    for (const auto& s : samples)
        if (s.get() == buffer) return true;
    return false;
}
