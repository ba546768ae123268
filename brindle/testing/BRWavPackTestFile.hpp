/*
 * Scales float samples to 16-bit integers and packs them with WavPack, whose finished blocks reach
 * a stdio file through a callback; true means that setup, packing, flushing and closing all
 * succeeded.
 */
#pragma once
// Writes small WavPack files for tests: 16-bit integer samples, interleaved when stereo.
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
    // Speaker bits: 3 is front left plus front right for stereo, 4 is front centre for mono.
    config.channel_mask = channels == 2 ? 3 : 4;
    config.sample_rate = sampleRate;
    const auto frames = static_cast<uint32_t>(interleaved.size() / static_cast<std::size_t>(channels));
    bool ok = WavpackSetConfiguration(wpc, &config, frames) && WavpackPackInit(wpc);
    std::vector<int32_t> ints(interleaved.size());
    // The upper clamp sits one step below 1.0, as 32768 does not fit 16 bits: 1.0 gives 32767,
    // -1.0 gives -32768.
    for (std::size_t i = 0; i < ints.size(); ++i)
        ints[i] = static_cast<int32_t>(std::lround(std::fmax(-1.0f, std::fmin(interleaved[i], 32767.0f / 32768.0f)) * 32768.0f));
    ok = ok && WavpackPackSamples(wpc, ints.data(), frames) && WavpackFlushSamples(wpc);
    WavpackCloseFile(wpc);
    // fclose comes first so that the file is closed even when ok is false.
    return std::fclose(f) == 0 && ok;
}
