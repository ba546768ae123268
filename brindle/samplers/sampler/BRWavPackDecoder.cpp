#include "brindle/samplers/sampler/BRWavPackDecoder.hpp"

#include <wavpack/wavpack.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

struct WavPackFile {
    WavpackContext* context = nullptr;
    ~WavPackFile() {
        if (context) WavpackCloseFile(context);
    }
};

}  // namespace

bool BRDecodeWavPackFile(const char* path, BRWavPackSamples& out, std::string& error) {
    if (!path) {
        error = "no path";
        return false;
    }
    char text[128] = {};
    WavPackFile file;
    file.context = WavpackOpenFileInput(path, text, OPEN_2CH_MAX, 0);
    if (!file.context) {
        error = text[0] ? text : "cannot open file";
        return false;
    }
    const int channels = WavpackGetReducedChannels(file.context);
    const std::int64_t frames = WavpackGetNumSamples64(file.context);
    const int bits = WavpackGetBitsPerSample(file.context);
    const double rate = WavpackGetSampleRate(file.context);
    if (channels < 1 || channels > 2) {
        error = "unsupported channel count";
        return false;
    }
    // A file without a stated length (-1), or too long for a sample's 32-bit frame count.
    if (frames <= 0 || frames > std::numeric_limits<std::int32_t>::max() / channels) {
        error = frames <= 0 ? "no sample count in file" : "file too long";
        return false;
    }
    if (!(rate > 0) || bits < 1 || bits > 32) {
        error = "invalid format";
        return false;
    }
    const std::size_t values = static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels);
    std::vector<std::int32_t> raw(values);
    const std::uint32_t got =
        WavpackUnpackSamples(file.context, raw.data(), static_cast<std::uint32_t>(frames));
    if (static_cast<std::int64_t>(got) != frames) {
        error = "file ends early or is damaged";
        return false;
    }
    out.data.resize(values);
    if (WavpackGetMode(file.context) & MODE_FLOAT) {
        for (std::size_t i = 0; i < values; ++i) {
            float f;
            static_assert(sizeof f == sizeof raw[i]);
            std::memcpy(&f, &raw[i], sizeof f);
            out.data[i] = f;
        }
    } else {
        const float scale = static_cast<float>(1.0 / std::ldexp(1.0, bits - 1));
        for (std::size_t i = 0; i < values; ++i) out.data[i] = static_cast<float>(raw[i]) * scale;
    }
    out.sampleRate = static_cast<float>(rate);
    out.channelCount = channels;
    out.sampleCount = static_cast<std::int32_t>(frames);
    return true;
}
