#include "brindle/samplers/sampler/BRWavPackDecoder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wavpack/wavpack.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Values unpacked per call; a chunk holds every channel the library writes, kept or not.
constexpr std::size_t chunkValues = 1 << 16;
// A reservation never exceeds this many values per byte on disk, so a lying header reserves
// little; a file that really holds more simply grows its buffer.
constexpr std::int64_t reservedValuesPerByte = 8;

// The library reads through these, so the file it sees is the one that was checked.
int32_t readBytes(void* id, void* data, int32_t count) {
    return static_cast<int32_t>(std::fread(data, 1, static_cast<std::size_t>(std::max(count, 0)), static_cast<std::FILE*>(id)));
}
int64_t position(void* id) { return ftello(static_cast<std::FILE*>(id)); }
int seekTo(void* id, int64_t at) { return fseeko(static_cast<std::FILE*>(id), at, SEEK_SET); }
int seekBy(void* id, int64_t delta, int mode) { return fseeko(static_cast<std::FILE*>(id), delta, mode); }
int pushBack(void* id, int c) { return std::ungetc(c, static_cast<std::FILE*>(id)); }
int64_t length(void* id) {
    struct stat st {};
    return fstat(fileno(static_cast<std::FILE*>(id)), &st) == 0 ? st.st_size : 0;
}
int canSeek(void*) { return 1; }

WavpackStreamReader64 reader = {readBytes, nullptr, position, seekTo, seekBy, pushBack, length, canSeek, nullptr, nullptr};

struct WavPackFile {
    std::FILE* file = nullptr;
    WavpackContext* context = nullptr;
    ~WavPackFile() {
        if (context) WavpackCloseFile(context);
        if (file) std::fclose(file);
    }
};

}  // namespace

bool BRDecodeWavPackFile(const char* path, BRWavPackSamples& out, std::string& error) {
    if (!path) {
        error = "no path";
        return false;
    }
    WavPackFile file;
    std::int64_t bytes = 0;
    file.file = BROpenRegularFile(path, error, &bytes);
    if (!file.file) {
        error = "the file cannot be opened because " + error;
        return false;
    }
    char text[128] = {};
    // All channels are unpacked, the first two kept: a block's checksum covers every channel.
    file.context = WavpackOpenFileInputEx64(&reader, file.file, nullptr, text, 0, 0);
    if (!file.context) {
        error = text[0] ? text : "cannot open file";
        return false;
    }
    const int written = WavpackGetNumChannels(file.context);
    const int channels = std::min(written, 2);
    const std::int64_t frames = WavpackGetNumSamples64(file.context);
    const int bits = WavpackGetBitsPerSample(file.context);
    const double rate = WavpackGetSampleRate(file.context);
    if (channels < 1 || channels > 2 || written < channels) {
        error = "unsupported channel count";
        return false;
    }
    // A file without a stated length (-1), or too long for a sample.
    if (frames <= 0 || frames > BRMaximumSampleValues / channels) {
        error = frames <= 0 ? "no sample count in file" : "file too long: more than " +
                                                              std::to_string(BRMaximumSampleValues) + " sample values";
        return false;
    }
    if (!(rate > 0) || bits < 1 || bits > 32) {
        error = "invalid format";
        return false;
    }
    const bool isFloat = WavpackGetMode(file.context) & MODE_FLOAT;
    const float scale = static_cast<float>(1.0 / std::ldexp(1.0, bits - 1));
    const std::size_t chunkFrames = std::max<std::size_t>(1, chunkValues / static_cast<std::size_t>(written));
    std::vector<std::int32_t> chunk(chunkFrames * static_cast<std::size_t>(written));
    std::vector<float> data;
    data.reserve(static_cast<std::size_t>(std::min(frames * channels, bytes * reservedValuesPerByte)));
    std::int64_t done = 0;
    while (done < frames) {
        const auto wanted = static_cast<std::uint32_t>(std::min<std::int64_t>(chunkFrames, frames - done));
        const std::uint32_t got = WavpackUnpackSamples(file.context, chunk.data(), wanted);
        if (got == 0) break;
        for (std::size_t k = 0; k < got; ++k)
            for (int c = 0; c < channels; ++c) {
                const std::int32_t v = chunk[k * static_cast<std::size_t>(written) + static_cast<std::size_t>(c)];
                float f;
                if (isFloat) {
                    static_assert(sizeof f == sizeof v);
                    std::memcpy(&f, &v, sizeof f);
                } else {
                    f = static_cast<float>(v) * scale;
                }
                data.push_back(f);
            }
        done += got;
    }
    if (done != frames) {
        error = "file ends early or is damaged";
        return false;
    }
    // A damaged block unpacks as values all the same; only its checksum tells.
    if (const int damaged = WavpackGetNumErrors(file.context)) {
        error = "file is damaged: " + std::to_string(damaged) + (damaged == 1 ? " block fails" : " blocks fail") +
                " its checksum";
        return false;
    }
    out.data = std::move(data);
    out.sampleRate = static_cast<float>(rate);
    out.channelCount = channels;
    out.sampleCount = static_cast<std::int32_t>(frames);
    return true;
}
