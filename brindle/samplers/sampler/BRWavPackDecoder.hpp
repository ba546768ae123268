#pragma once
// Reads a whole WavPack file into planar floats for the sampler. At most two channels are
// opened; integer samples are scaled to ±1 by their bit depth, float files are taken as stored.
#include <cstdint>
#include <string>
#include <vector>

struct BRWavPackSamples {
    float sampleRate = 0;
    std::int32_t channelCount = 0;
    std::int32_t sampleCount = 0;  // frames per channel
    std::vector<float> data;       // interleaved, channelCount × sampleCount values
};

// False with a reason in `error` for a file that cannot be opened, holds no stated length, is
// longer than a sample can be, or yields fewer frames than it states.
bool BRDecodeWavPackFile(const char* path, BRWavPackSamples& out, std::string& error);
