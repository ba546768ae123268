#pragma once
// Writes small sample files for tests, 16-bit integer samples interleaved when stereo: WAV and
// WavPack.
#include <wavpack/wavpack.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

inline bool BRWriteWavPackTestFile(const std::string& path, const std::vector<float>& interleaved, int channels,
                                   int sampleRate) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    auto write = [](void* id, void* data, int32_t bytes) -> int {
        return std::fwrite(data, 1, static_cast<std::size_t>(bytes), static_cast<std::FILE*>(id)) ==
               static_cast<std::size_t>(bytes);
    };
    WavpackContext* wpc = WavpackOpenFileOutput(write, f, nullptr);
    WavpackConfig config{};
    config.bytes_per_sample = 2;
    config.bits_per_sample = 16;
    config.num_channels = channels;
    config.channel_mask = channels == 2 ? 3 : 4;
    config.sample_rate = sampleRate;
    const auto frames = static_cast<uint32_t>(interleaved.size() / static_cast<std::size_t>(channels));
    bool ok = WavpackSetConfiguration(wpc, &config, frames) && WavpackPackInit(wpc);
    std::vector<int32_t> ints(interleaved.size());
    for (std::size_t i = 0; i < ints.size(); ++i)
        ints[i] = static_cast<int32_t>(std::lround(std::fmax(-1.0f, std::fmin(interleaved[i], 32767.0f / 32768.0f)) * 32768.0f));
    ok = ok && WavpackPackSamples(wpc, ints.data(), frames) && WavpackFlushSamples(wpc);
    WavpackCloseFile(wpc);
    return std::fclose(f) == 0 && ok;
}

inline bool BRWriteWavTestFile(const std::string& path, const std::vector<float>& interleaved, int channels,
                               int sampleRate) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
    const auto bytes = static_cast<uint32_t>(interleaved.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    u32(36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);
    u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(sampleRate));
    u32(static_cast<uint32_t>(sampleRate * channels * 2));
    u16(static_cast<uint16_t>(channels * 2));
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(bytes);
    for (float x : interleaved) {
        const auto v = static_cast<int16_t>(std::lround(std::fmax(-1.0f, std::fmin(x, 32767.0f / 32768.0f)) * 32768.0f));
        std::fwrite(&v, 2, 1, f);
    }
    return std::fclose(f) == 0;
}

// A sine of `seconds` at `frequency` and `level`, mono.
inline std::vector<float> BRTestSine(double frequency, float level, double seconds, int sampleRate = 44100) {
    std::vector<float> out(static_cast<std::size_t>(seconds * sampleRate));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = level * static_cast<float>(std::sin(2 * M_PI * frequency * static_cast<double>(i) / sampleRate));
    return out;
}
