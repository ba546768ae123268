#pragma once
// Writes small sample files for tests, samples interleaved when stereo: WAV (16-bit) and WavPack
// (16-bit or float, any channel count, a stated length that may lie). Also a probe for the
// largest heap block a reader asks for.
#include <wavpack/wavpack.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// How a test WavPack file is written.
struct BRWavPackTestFormat {
    int channels = 1;
    int sampleRate = 44100;
    bool isFloat = false;            // 32-bit floats as they are, else 16-bit integers
    std::int64_t statedFrames = -1;  // the length the header claims; below 0: the real length
};

inline bool BRWriteWavPackTestFile(const std::string& path, const std::vector<float>& interleaved,
                                   const BRWavPackTestFormat& format) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    auto write = [](void* id, void* data, int32_t bytes) -> int {
        return std::fwrite(data, 1, static_cast<std::size_t>(bytes), static_cast<std::FILE*>(id)) ==
               static_cast<std::size_t>(bytes);
    };
    WavpackContext* wpc = WavpackOpenFileOutput(write, f, nullptr);
    WavpackConfig config{};
    config.bytes_per_sample = format.isFloat ? 4 : 2;
    config.bits_per_sample = format.isFloat ? 32 : 16;
    if (format.isFloat) config.float_norm_exp = 127;  // ±1.0 full scale
    config.num_channels = format.channels;
    config.channel_mask = format.channels == 1 ? 4 : (1 << std::min(format.channels, 18)) - 1;
    config.sample_rate = format.sampleRate;
    const auto frames = static_cast<uint32_t>(interleaved.size() / static_cast<std::size_t>(format.channels));
    bool ok = WavpackSetConfiguration64(wpc, &config, format.statedFrames < 0 ? frames : format.statedFrames, nullptr) &&
              WavpackPackInit(wpc);
    std::vector<int32_t> ints(interleaved.size());
    for (std::size_t i = 0; i < ints.size(); ++i) {
        if (format.isFloat)
            std::memcpy(&ints[i], &interleaved[i], sizeof ints[i]);
        else
            ints[i] = static_cast<int32_t>(std::lround(std::fmax(-1.0f, std::fmin(interleaved[i], 32767.0f / 32768.0f)) * 32768.0f));
    }
    ok = ok && WavpackPackSamples(wpc, ints.data(), frames) && WavpackFlushSamples(wpc);
    WavpackCloseFile(wpc);
    return std::fclose(f) == 0 && ok;
}

inline bool BRWriteWavPackTestFile(const std::string& path, const std::vector<float>& interleaved, int channels,
                                   int sampleRate) {
    return BRWriteWavPackTestFile(path, interleaved, BRWavPackTestFormat{channels, sampleRate});
}

// A WavPack file of several blocks with one byte of a later block's audio changed, as a bad copy
// would leave it: every block is whole, and only its checksum tells.
inline bool BRWriteDamagedWavPackTestFile(const std::string& path, const std::vector<float>& mono, int sampleRate) {
    if (!BRWriteWavPackTestFile(path, mono, 1, sampleRate)) return false;
    std::FILE* f = std::fopen(path.c_str(), "r+b");
    if (!f) return false;
    std::fseek(f, 0, SEEK_END);
    const long at = std::ftell(f) * 3 / 4;
    std::fseek(f, at, SEEK_SET);
    const int old = std::fgetc(f);
    std::fseek(f, at, SEEK_SET);
    const bool ok = old != EOF && std::fputc(old ^ 0x10, f) != EOF;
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

#if defined(__SANITIZE_ADDRESS__)
#define BR_ALLOCATION_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BR_ALLOCATION_HOOKS 1
#endif
#endif

#ifdef BR_ALLOCATION_HOOKS
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                                         void (*)(const volatile void*));
#endif

// The largest single heap block any thread asks for while the scope is open. It needs the
// AddressSanitizer allocator, which reports every block; elsewhere `available()` is false.
class BRLargestAllocation {
public:
    static bool available() {
#ifdef BR_ALLOCATION_HOOKS
        return true;
#else
        return false;
#endif
    }
    BRLargestAllocation() {
#ifdef BR_ALLOCATION_HOOKS
        // Hooks cannot be removed, so one pair serves every scope.
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(
                                          [](const volatile void*, std::size_t size) {
                                              if (!open().load(std::memory_order_relaxed)) return;
                                              std::size_t seen = largest().load(std::memory_order_relaxed);
                                              while (size > seen && !largest().compare_exchange_weak(seen, size)) {
                                              }
                                          },
                                          [](const volatile void*) {}) != 0;
        (void)installed;
#endif
        largest() = 0;
        open() = true;
    }
    ~BRLargestAllocation() { open() = false; }
    BRLargestAllocation(const BRLargestAllocation&) = delete;
    BRLargestAllocation& operator=(const BRLargestAllocation&) = delete;

    std::size_t bytes() const { return largest().load(); }

private:
    static std::atomic<bool>& open() {
        static std::atomic<bool> value{false};
        return value;
    }
    static std::atomic<std::size_t>& largest() {
        static std::atomic<std::size_t> value{0};
        return value;
    }
};
