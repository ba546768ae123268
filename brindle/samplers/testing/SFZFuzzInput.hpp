#pragma once
// What the SFZ readers' fuzz targets share. An input is the SFZ text, then a zero byte, then one
// sample file, stored beside the text as "s.wv" and as "s.wav", so a region may name it either
// way; a loaded instrument is played for a moment, two notes over each other.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "brindle/samplers/sampler/BRSampler.hpp"
#include "brindle/samplers/testing/BRSamplerGraphRig.hpp"
#include "platform/testing/FuzzInput.hpp"

// The SFZ file's path in `folder` of the temporary folder.
inline std::string writeSFZFuzzInput(const std::string& folder, const std::uint8_t* data, std::size_t size) {
    std::filesystem::create_directories(NSTemporaryDirectory() + folder);
    const auto* split = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
    const std::size_t textSize = split ? std::size_t(split - data) : size;
    const std::size_t sampleAt = split ? textSize + 1 : size;
    writeFuzzInput(folder + "/s.wv", data + sampleAt, size - sampleAt);
    writeFuzzInput(folder + "/s.wav", data + sampleAt, size - sampleAt);
    return writeFuzzInput(folder + "/i.sfz", data, textSize);
}

inline void playSFZFuzzInstrument(BRSamplerGraphRig& rig, const std::shared_ptr<BRSampler>& sampler) {
    rig.start(sampler);
    sampler->play(60, 100, 0, 0.0);
    rig.render(0.02);
    sampler->play(72, 127, 0, 0.0);
    sampler->stop(60);
    rig.render(0.02);
}
