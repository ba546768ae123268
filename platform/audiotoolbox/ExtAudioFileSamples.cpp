#include "platform/audiotoolbox/ExtAudioFileSamples.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
bool isFloat(const AudioStreamBasicDescription& f) { return (f.mFormatFlags & kAudioFormatFlagIsFloat) != 0; }
bool isBig(const AudioStreamBasicDescription& f) { return (f.mFormatFlags & kAudioFormatFlagIsBigEndian) != 0; }
bool isSigned(const AudioStreamBasicDescription& f) {
    return (f.mFormatFlags & kAudioFormatFlagIsSignedInteger) != 0;
}

// One sample of `bytes` bytes as an unsigned bit pattern, in either byte order.
std::uint64_t loadBits(const unsigned char* p, std::uint32_t bytes, bool big) {
    std::uint64_t v = 0;
    for (std::uint32_t i = 0; i < bytes; ++i) {
        // Visits the most significant byte first in either order: little-endian 56 34 12 (hex)
        // gives 0x123456.
        std::uint64_t b = p[big ? i : bytes - 1 - i];
        v = (v << 8) | b;
    }
    return v;
}

// Mirror of loadBits: emits the lowest byte first and drops the bits above the sample's width, so
// a negative value keeps its two's complement form.
void storeBits(unsigned char* p, std::uint32_t bytes, bool big, std::uint64_t v) {
    for (std::uint32_t i = 0; i < bytes; ++i) {
        p[big ? bytes - 1 - i : i] = static_cast<unsigned char>(v & 0xFF);
        v >>= 8;
    }
}

double toDouble(const unsigned char* p, const AudioStreamBasicDescription& f, std::uint32_t bytes) {
    std::uint64_t bits = loadBits(p, bytes, isBig(f));
    if (isFloat(f)) {
        if (bytes == 4) {
            auto u = static_cast<std::uint32_t>(bits);
            float x;
            // memcpy reinterprets the bits without breaking the aliasing rules.
            std::memcpy(&x, &u, 4);
            return x;
        }
        double x;
        std::memcpy(&x, &bits, 8);
        return x;
    }
    const double scale = std::ldexp(1.0, static_cast<int>(bytes * 8 - 1));
    // Unsigned samples are centred on half the range: in 8 bits, 0 gives -1, 128 gives 0 and 255
    // gives 127/128.
    if (!isSigned(f)) return (static_cast<double>(bits) - scale) / scale;
    const std::uint64_t sign = std::uint64_t{1} << (bytes * 8 - 1);
    // For 16 bits, 0xFFFF ^ 0x8000 is 32767, and less 32768 that is -1.
    auto n = static_cast<std::int64_t>(bits ^ sign) - static_cast<std::int64_t>(sign);  // sign-extended
    return static_cast<double>(n) / scale;
}

void fromDouble(double x, unsigned char* p, const AudioStreamBasicDescription& f, std::uint32_t bytes) {
    if (isFloat(f)) {
        std::uint64_t bits = 0;
        if (bytes == 4) {
            auto y = static_cast<float>(x);
            std::uint32_t u;
            std::memcpy(&u, &y, 4);
            bits = u;
        } else {
            std::memcpy(&bits, &x, 8);
        }
        storeBits(p, bytes, isBig(f), bits);
        return;
    }
    const double scale = std::ldexp(1.0, static_cast<int>(bytes * 8 - 1));
    double v = std::nearbyint(x * scale);
    if (!(v >= -scale)) v = -scale;  // NaN goes to the bottom, as a clipped sample would
    // The positive side has one step less: 1.0 in 16 bits scales to 32768 and is stored as 32767.
    if (v > scale - 1) v = scale - 1;
    auto n = static_cast<std::int64_t>(v);
    // Shifts the signed value to the unsigned midpoint, so silence in 8 bits becomes 128.
    if (!isSigned(f)) n += static_cast<std::int64_t>(scale);
    storeBits(p, bytes, isBig(f), static_cast<std::uint64_t>(n));
}
}  // namespace

bool ExtAudioFileIsInterleaved(const AudioStreamBasicDescription& f) {
    return (f.mFormatFlags & kAudioFormatFlagIsNonInterleaved) == 0;
}

std::uint32_t ExtAudioFileBytesPerSample(const AudioStreamBasicDescription& f) { return f.mBitsPerChannel / 8; }

bool ExtAudioFileIsSupportedPCM(const AudioStreamBasicDescription& f) {
    // Written as a negated comparison so that a NaN rate is refused too.
    if (f.mFormatID != kAudioFormatLinearPCM || !(f.mSampleRate > 0) || !std::isfinite(f.mSampleRate)) return false;
    if (f.mChannelsPerFrame == 0 || f.mChannelsPerFrame > 64 || f.mFramesPerPacket != 1) return false;
    const std::uint32_t bits = f.mBitsPerChannel;
    if (isFloat(f) ? (bits != 32 && bits != 64) : (bits != 8 && bits != 16 && bits != 24 && bits != 32)) return false;
    const std::uint32_t bytes = bits / 8;
    // Only tightly packed samples pass: 24-bit stereo needs 6 bytes a frame when interleaved, or 3
    // in each channel's buffer. Padded layouts are refused, as the loops below step by the sample
    // size.
    const std::uint32_t frameBytes = ExtAudioFileIsInterleaved(f) ? bytes * f.mChannelsPerFrame : bytes;
    return f.mBytesPerFrame == frameBytes && f.mBytesPerPacket == frameBytes;
}

std::size_t ExtAudioFileFramesIn(const AudioStreamBasicDescription& f, const AudioBufferList& list) {
    const bool interleaved = ExtAudioFileIsInterleaved(f);
    const std::uint32_t wanted = interleaved ? 1 : f.mChannelsPerFrame;
    if (list.mNumberBuffers < wanted || f.mBytesPerFrame == 0) return 0;
    std::size_t frames = SIZE_MAX;
    for (std::uint32_t b = 0; b < wanted; ++b) {
        if (!list.mBuffers[b].mData) return 0;
        // The shortest buffer decides, and a trailing partial frame is dropped: 4096 and 4000
        // bytes at 4 bytes a frame give 1000 frames.
        frames = std::min<std::size_t>(frames, list.mBuffers[b].mDataByteSize / f.mBytesPerFrame);
    }
    return frames;
}

// The caller keeps offset + frames within ExtAudioFileFramesIn and gives out room for frames *
// channels doubles.
void ExtAudioFileUnpack(const AudioStreamBasicDescription& f, const AudioBufferList& list, std::size_t offset,
                        std::size_t frames, double* out) {
    const std::uint32_t bytes = ExtAudioFileBytesPerSample(f);
    const std::uint32_t channels = f.mChannelsPerFrame;
    if (ExtAudioFileIsInterleaved(f)) {
        const auto* p = static_cast<const unsigned char*>(list.mBuffers[0].mData) + offset * f.mBytesPerFrame;
        for (std::size_t i = 0; i < frames * channels; ++i) out[i] = toDouble(p + i * bytes, f, bytes);
        return;
    }
    for (std::uint32_t c = 0; c < channels; ++c) {
        const auto* p = static_cast<const unsigned char*>(list.mBuffers[c].mData) + offset * bytes;
        // Each channel has its own buffer, and its samples are spread over the interleaved output:
        // in stereo, channel 1 of frame 2 lands at index 5.
        for (std::size_t i = 0; i < frames; ++i) out[i * channels + c] = toDouble(p + i * bytes, f, bytes);
    }
}

// Counterpart of ExtAudioFileUnpack with the same demands on the range. It leaves mDataByteSize
// untouched.
void ExtAudioFilePack(const AudioStreamBasicDescription& f, const double* in, std::size_t frames,
                      AudioBufferList& list, std::size_t offset) {
    const std::uint32_t bytes = ExtAudioFileBytesPerSample(f);
    const std::uint32_t channels = f.mChannelsPerFrame;
    if (ExtAudioFileIsInterleaved(f)) {
        auto* p = static_cast<unsigned char*>(list.mBuffers[0].mData) + offset * f.mBytesPerFrame;
        for (std::size_t i = 0; i < frames * channels; ++i) fromDouble(in[i], p + i * bytes, f, bytes);
        return;
    }
    for (std::uint32_t c = 0; c < channels; ++c) {
        auto* p = static_cast<unsigned char*>(list.mBuffers[c].mData) + offset * bytes;
        for (std::size_t i = 0; i < frames; ++i) fromDouble(in[i * channels + c], p + i * bytes, f, bytes);
    }
}

// The two buffers must not overlap, because with more output than input channels the writes would
// run ahead of the reads.
void ExtAudioFileMapChannels(const double* in, std::uint32_t inChannels, double* out, std::uint32_t outChannels,
                             std::size_t frames) {
    for (std::size_t i = 0; i < frames; ++i) {
        const double* from = in + i * inChannels;
        double* to = out + i * outChannels;
        if (inChannels == outChannels) {
            std::copy(from, from + inChannels, to);
        } else if (inChannels == 1) {
            std::fill(to, to + outChannels, from[0]);
        } else if (outChannels == 1) {
            double sum = 0;
            for (std::uint32_t c = 0; c < inChannels; ++c) sum += from[c];
            // Averaging rather than summing keeps the result within the input's range: 0.5 and 1.0
            // give 0.75.
            to[0] = sum / inChannels;
        } else {
            // Channels are matched by position without mixing: 6 to 2 keeps the first two, and 2
            // to 4 adds two silent ones.
            for (std::uint32_t c = 0; c < outChannels; ++c) to[c] = c < inChannels ? from[c] : 0.0;
        }
    }
}
