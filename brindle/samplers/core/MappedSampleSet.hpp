#pragma once
#include "brindle/samplers/core/MappedSample.hpp"

#include <array>
#include <memory>
#include <vector>

// One instrument's samples with the key maps built over them. A set is built away from the
// render thread and handed to the sampler whole; samples are shared between the set being
// built and the one that plays, so re-mapping needs no copy of the audio.
struct MappedSampleSet {
    std::vector<std::shared_ptr<MappedSample>> samples;  // in load order
    std::array<std::vector<MappedSample*>, 128> keyMaps;
    bool keyMapReady = false;

    // Sample roots always use the 440 Hz reference.
    static float rootFrequency(int noteNumber);

    // Each key gets the samples whose root is nearest to its frequency.
    void buildSimpleKeyMap(const std::array<float, 128>& keyFrequencies);
    // Each key gets the samples whose key range holds its frequency.
    void buildKeyMap(const std::array<float, 128>& keyFrequencies);
    void clear();

    MappedSample* lookup(unsigned noteNumber, unsigned velocity) const;
    bool holds(const BrindleCore::SampleBuffer* buffer) const;
};
