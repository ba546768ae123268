#pragma once
// Reads a whole WavPack file into interleaved floats for the sampler. At most two channels are
// kept (a file of more gives its first two); integer samples are scaled to ±1 by their bit depth,
// float files are taken as stored. Memory grows with the frames actually decoded, so a header
// that claims more than the file holds costs nothing.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/foundation/RegularFile.hpp"

// The most values (frames × channels) one decoded sample may hold: 1 GiB of floats.
inline constexpr std::int64_t BRMaximumSampleValues = std::int64_t{1} << 28;

struct BRWavPackSamples {
    float sampleRate = 0;
    std::int32_t channelCount = 0;
    std::int32_t sampleCount = 0;  // frames per channel
    std::vector<float> data;       // interleaved, channelCount × sampleCount values
};

// False with a reason in `error` for a file that cannot be opened or is not a regular file,
// holds no stated length, is longer than BRMaximumSampleValues allows, or yields fewer frames
// than it states.
bool BRDecodeWavPackFile(const char* path, BRWavPackSamples& out, std::string& error);
