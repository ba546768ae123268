#pragma once
// Float WAV files whose samples tell where they were read: frame k of channel c holds
// BRRampValue(k, c), exact in 32 bits. For the streaming tests and benchmarks.
#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

inline float BRRampValue(std::int64_t frame, int channel) {
    return static_cast<float>(frame) / 262144.0f * (channel % 2 ? -1.0f : 1.0f) + static_cast<float>(channel / 2);
}

// False when the file cannot be written.
inline bool BRWriteRampWav(const std::string& path, int channels, std::int64_t frames, int sampleRate = 44100) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    std::vector<float> block(static_cast<std::size_t>(4096 * channels));
    for (std::int64_t at = 0; at < frames; at += 4096) {
        const std::int64_t n = std::min<std::int64_t>(4096, frames - at);
        for (std::int64_t i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c) block[static_cast<std::size_t>(i * channels + c)] = BRRampValue(at + i, c);
        sf_writef_float(f, block.data(), n);
    }
    sf_close(f);
    return true;
}
