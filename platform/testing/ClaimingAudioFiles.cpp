#include "platform/testing/ClaimingAudioFiles.hpp"

#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "platform/audiotoolbox/ExtAudioFileEncoder.hpp"

namespace {
std::vector<double> tone(std::size_t frames) {
    std::vector<double> x(frames);
    for (std::size_t i = 0; i < frames; ++i) x[i] = 0.25 * std::sin(0.06 * static_cast<double>(i));
    return x;
}

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void putBigEndian32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.at(at + static_cast<std::size_t>(i)) = static_cast<char>(value >> (24 - 8 * i));
}

// The offset of a box's payload, after its size and name.
std::size_t payloadOf(const std::string& bytes, const char* box) {
    const std::size_t at = bytes.find(box);
    if (at == std::string::npos) throw std::runtime_error(std::string("no ") + box + " box");
    return at + 4;
}
}  // namespace

void WriteFLACClaimingFrames(const std::string& path, std::size_t frames, std::uint64_t claimed) {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) throw std::runtime_error(sf_strerror(nullptr));
    const std::vector<double> x = tone(frames);
    sf_writef_double(file, x.data(), static_cast<sf_count_t>(frames));
    sf_close(file);
    // Stream information follows "fLaC" and its block header; its 36-bit sample count ends at byte 25.
    std::string bytes = contents(path);
    bytes.at(21) = static_cast<char>((bytes.at(21) & 0xF0) | ((claimed >> 32) & 0x0F));
    putBigEndian32(bytes, 22, static_cast<std::uint32_t>(claimed));
    std::ofstream(path, std::ios::binary) << bytes;
}

void WriteM4AClaimingFrames(const std::string& path, std::size_t frames, std::uint32_t claimed) {
    AudioStreamBasicDescription aac;
    aac.mFormatID = kAudioFormatMPEG4AAC;
    aac.mSampleRate = 44100;
    aac.mChannelsPerFrame = 1;
    auto encoder = ExtAudioFileEncoder::create(URL::fileURLWithPath(path), kAudioFileM4AType, aac, 64000);
    const std::vector<double> x = tone(frames);
    encoder->write(x.data(), frames);
    encoder->finish();
    // The demuxer takes the least of the edit list, the media header and the sample table: all
    // but the media header claim without bound, and the media header (in frames) says how much.
    std::string bytes = contents(path);
    putBigEndian32(bytes, payloadOf(bytes, "elst") + 8, 0xFFFFFFF0u);   // version, count, duration
    putBigEndian32(bytes, payloadOf(bytes, "mdhd") + 16, claimed);      // version, dates, scale, duration
    putBigEndian32(bytes, payloadOf(bytes, "stts") + 12, 0x7FFFFFF0u);  // version, count, count, delta
    std::ofstream(path, std::ios::binary) << bytes;
}
