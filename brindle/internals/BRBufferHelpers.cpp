/*
 * Edits PCM buffers through a float pointer per channel and a stride, so the same loops serve
 * interleaved and separate channels. copyFrom and copyTo size a fresh buffer and fill it through
 * copy, which moves raw bytes and therefore takes integer samples too. reverse, normalize and fade
 * work on float data and set the frame length of their result once the samples are written.
 * normalize and peakTime build on peak, while fade asks the two gain functions for one gain per
 * frame.
 */
#include "brindle/internals/BRBufferHelpers.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "brindle/internals/BRLog.hpp"

namespace {
// Takes the capacity, not the length, so spare room in the input is kept in the result. The caller
// still has to set the frame length.
std::shared_ptr<AVAudioPCMBuffer> sameShape(const AVAudioPCMBuffer& buffer) {
    return AVAudioPCMBuffer::create(buffer.format(), buffer.frameCapacity());
}

// True when both buffers expose the same kind of samples. copy gives up without a log line when
// they share none of the three.
bool hasSameSampleViews(const AVAudioPCMBuffer& a, const AVAudioPCMBuffer& b) {
    return (a.floatChannelData() && b.floatChannelData()) || (a.int16ChannelData() && b.int16ChannelData()) ||
           (a.int32ChannelData() && b.int32ChannelData());
}
}  // namespace

float* BRBufferHelpers::floatChannel(const AVAudioPCMBuffer& buffer, std::uint32_t channel) {
    float* const* data = buffer.floatChannelData();
    if (!data || channel >= buffer.format()->channelCount()) return nullptr;
    // Interleaved data has one run; its channels lie one sample apart.
    return buffer.format()->isInterleaved() ? data[0] + channel : data[channel];
}

AVAudioFrameCount BRBufferHelpers::copy(AVAudioPCMBuffer& buffer, const AVAudioPCMBuffer& source,
                                        AVAudioFrameCount readOffset, AVAudioFrameCount frames) {
    // Fullness is tested before the format, so a full buffer is reported as having no capacity
    // even when the formats differ too. A buffer of capacity 0 counts as full.
    if (buffer.frameLength() == buffer.frameCapacity()) {
        BRLog("AVAudioBuffer copy(from) - no capacity!");
        return 0;
    }
    if (!sameFormat(buffer.format(), source.format())) {
        BRLog("AVAudioBuffer copy(from) - formats must match!");
        return 0;
    }
    // An offset past the source's end leaves nothing to copy.
    AVAudioFrameCount available = readOffset < source.frameLength() ? source.frameLength() - readOffset : 0;
    // The smallest of free room, requested frames and remaining source wins. With capacity 5,
    // length 2 and a source of 4 frames read from offset 1, that is min(3, 4, 3) = 3.
    AVAudioFrameCount count = std::min({buffer.frameCapacity() - buffer.frameLength(),
                                        frames == 0 ? source.frameLength() : frames, available});
    if (count == 0) {
        BRLog("AVAudioBuffer copy(from) - No frames to copy!");
        return 0;
    }
    if (!hasSameSampleViews(buffer, source)) return 0;
    // This is the frame size within one buffer of the list. Interleaved stereo floats take 8 bytes
    // per frame in a single buffer, separate channels 4 bytes in each of two, so the loop below
    // fits both layouts.
    const std::uint32_t bytesPerFrame = buffer.format()->streamDescription().mBytesPerFrame;
    const AudioBufferList* from = source.audioBufferList();
    const AudioBufferList* to = buffer.audioBufferList();
    for (std::uint32_t i = 0; i < to->mNumberBuffers; ++i) {
        std::memcpy(static_cast<unsigned char*>(to->mBuffers[i].mData) + std::size_t{buffer.frameLength()} * bytesPerFrame,
                    static_cast<const unsigned char*>(from->mBuffers[i].mData) + std::size_t{readOffset} * bytesPerFrame,
                    std::size_t{count} * bytesPerFrame);
    }
    // The length grows after the loop because the write position above is taken from the old
    // length.
    buffer.setFrameLength(buffer.frameLength() + count);
    return count;
}

std::shared_ptr<AVAudioPCMBuffer> BRBufferHelpers::copyFrom(const AVAudioPCMBuffer& buffer,
                                                            AVAudioFrameCount startSample) {
    // A start equal to the length is refused as well, so the subtraction below cannot wrap and
    // leaves at least one frame.
    if (startSample >= buffer.frameLength()) return nullptr;
    auto out = AVAudioPCMBuffer::create(buffer.format(), buffer.frameLength() - startSample);
    if (!out || copy(*out, buffer, startSample) == 0) return nullptr;
    return out;
}

// Asking for more than the input holds is allowed: 4 frames with a count of 10 give a buffer with
// room for 10 and a length of 4. A count of 0 or an empty input ends in null.
std::shared_ptr<AVAudioPCMBuffer> BRBufferHelpers::copyTo(const AVAudioPCMBuffer& buffer, AVAudioFrameCount count) {
    auto out = AVAudioPCMBuffer::create(buffer.format(), count);
    if (!out || copy(*out, buffer, 0, std::min(buffer.frameLength(), count)) == 0) return nullptr;
    return out;
}

std::shared_ptr<AVAudioPCMBuffer> BRBufferHelpers::reverse(const AVAudioPCMBuffer& buffer) {
    if (!buffer.floatChannelData()) return nullptr;
    auto out = sameShape(buffer);
    if (!out) return nullptr;
    const std::size_t stride = buffer.stride(), n = buffer.frameLength();
    for (std::uint32_t c = 0; c < buffer.format()->channelCount(); ++c) {
        const float* from = floatChannel(buffer, c);
        float* to = floatChannel(*out, c);
        // Index i counts frames, and the stride turns it into a sample offset within the channel.
        // With n = 3, frame 0 takes frame 2 and frame 1 stays in place.
        for (std::size_t i = 0; i < n; ++i) to[i * stride] = from[(n - 1 - i) * stride];
    }
    out->setFrameLength(buffer.frameLength());
    return out;
}

std::shared_ptr<AVAudioPCMBuffer> BRBufferHelpers::normalize(const std::shared_ptr<AVAudioPCMBuffer>& buffer) {
    if (!buffer->floatChannelData()) return buffer;
    auto out = sameShape(*buffer);
    auto p = peak(*buffer);
    // Float data was checked above, so a missing peak means an empty buffer. This test precedes
    // the one on out, so the input comes back even if the new buffer could not be made.
    if (!p) {
        BRLog("Failed getting peak amplitude, returning original buffer");
        return buffer;
    }
    if (!out) return nullptr;
    // A silent buffer has nothing to scale towards; it comes back as it is.
    const float gain = p->amplitude > 0 ? 1.0f / p->amplitude : 1.0f;
    // One gain serves all channels, which keeps their balance. A peak of 0.5 gives gain 2, so a
    // quieter channel at 0.125 ends at 0.25, not at 1.
    const std::size_t stride = buffer->stride(), n = buffer->frameLength();
    for (std::uint32_t c = 0; c < buffer->format()->channelCount(); ++c) {
        const float* from = floatChannel(*buffer, c);
        float* to = floatChannel(*out, c);
        for (std::size_t i = 0; i < n; ++i) to[i * stride] = from[i * stride] * gain;
    }
    out->setFrameLength(buffer->frameLength());
    return out;
}

// The exponential curve starts at 0.1^2 = 0.01 rather than at silence, and passes 0.1 at x = 0.5.
// Positions outside 0..1 are clamped to the ends of the curve.
double BRBufferHelpers::fadeInGain(BRSettings::RampType type, double x) {
    x = std::clamp(x, 0.0, 1.0);
    switch (type.value()) {
        case BRSettings::RampType::linear: return x;
        case BRSettings::RampType::exponential: return std::pow(0.1, 2 * (1 - x));
        case BRSettings::RampType::logarithmic: return std::sin(x * std::numbers::pi / 2);
        case BRSettings::RampType::sCurve: return (1 - std::cos(std::numbers::pi * x)) / 2;
    }
    // Reached for a type that matches none of the cases, which is then treated as linear.
    return x;
}

// The exponential and logarithmic formulas trade places here: each is the other's fade-in run
// backwards. The logarithmic fade-out therefore ends at 0.01, while the other three reach 0.
double BRBufferHelpers::fadeOutGain(BRSettings::RampType type, double x) {
    x = std::clamp(x, 0.0, 1.0);
    switch (type.value()) {
        case BRSettings::RampType::linear: return 1 - x;
        case BRSettings::RampType::exponential: return std::sin((1 - x) * std::numbers::pi / 2);
        case BRSettings::RampType::logarithmic: return std::pow(0.1, 2 * x);
        case BRSettings::RampType::sCurve: return (1 - std::cos(std::numbers::pi * (1 - x))) / 2;
    }
    return 1 - x;
}

std::shared_ptr<AVAudioPCMBuffer> BRBufferHelpers::fade(const std::shared_ptr<AVAudioPCMBuffer>& buffer,
                                                        double inTime, double outTime,
                                                        BRSettings::RampType inRampType,
                                                        BRSettings::RampType outRampType) {
    // With neither time above zero the caller gets its own buffer back, not a copy.
    if (!buffer->floatChannelData() || !(inTime > 0 || outTime > 0)) {
        BRLog("Error fading buffer, returning original...");
        return buffer;
    }
    auto out = sameShape(*buffer);
    if (!out) return nullptr;
    const double sr = buffer->format()->sampleRate();
    // The unrounded frame counts set the slope of the curves; the truncated ones below decide
    // which frames belong to a fade.
    const double inFrames = sr * inTime, outFrames = sr * outTime;
    const double inEnd = inTime > 0 ? std::trunc(inFrames) : 0;
    // The fade-out takes the last frames and reaches the end of its curve on the very last one.
    const double outStart = outTime > 0 ? static_cast<double>(buffer->frameLength()) - std::trunc(outFrames) : 0;
    const std::size_t stride = buffer->stride(), n = buffer->frameLength();
    const std::uint32_t channels = buffer->format()->channelCount();
    for (std::size_t i = 0; i < n; ++i) {
        const double frame = static_cast<double>(i);
        double gain = 1;
        // Where the two fades overlap the fade-in wins; the gains are not multiplied.
        if (inTime > 0 && frame < inEnd) {
            gain = fadeInGain(inRampType, (frame + 1) / inFrames);
        } else if (outTime > 0 && frame >= outStart) {
            // Counts back from the last frame, where x is exactly 1. If the fade is longer than
            // the buffer, it begins partway along its curve: 4 frames with an 8-frame fade start
            // at x = 1 - 3/8 = 0.625.
            gain = fadeOutGain(outRampType, 1 - (static_cast<double>(n) - 1 - frame) / outFrames);
        }
        const auto g = static_cast<float>(gain);
        for (std::uint32_t c = 0; c < channels; ++c)
            floatChannel(*out, c)[i * stride] = floatChannel(*buffer, c)[i * stride] * g;
    }
    out->setFrameLength(buffer->frameLength());
    return out;
}

std::optional<BRBufferHelpers::Peak> BRBufferHelpers::peak(const AVAudioPCMBuffer& buffer) {
    if (buffer.frameLength() == 0 || !buffer.floatChannelData()) return std::nullopt;
    Peak best;
    // Lies below any absolute sample value, so even a silent buffer yields a peak, with amplitude
    // 0 at frame 0.
    best.amplitude = Peak::min;
    best.framePosition = 0;
    best.time = 0;
    constexpr std::size_t kBlock = 512;
    const std::size_t stride = buffer.stride(), n = buffer.frameLength();
    for (std::size_t b = 0; b < n; b += kBlock) {
        const std::size_t end = std::min(n, b + kBlock);
        for (std::uint32_t c = 0; c < buffer.format()->channelCount(); ++c) {
            const float* s = floatChannel(buffer, c);
            float block = Peak::min;
            for (std::size_t i = b; i < end; ++i) block = std::max(block, std::fabs(s[i * stride]));
            // frames past the end of a short last block count as silence
            if (end - b < kBlock) block = std::max(block, 0.0f);
            // The strict comparison keeps the earliest block when several are equally loud.
            // Position and time name the start of the block: a peak at frame 700 is reported as
            // 512.
            if (block > best.amplitude) {
                best.amplitude = block;
                best.framePosition = static_cast<std::int64_t>(b);
                best.time = static_cast<double>(b) / buffer.format()->sampleRate();
            }
        }
    }
    return best;
}

// Returns 0 when there is no peak, the same as for a peak in the first block. Use peak to tell the
// two apart.
double BRBufferHelpers::peakTime(const AVAudioPCMBuffer& buffer) {
    auto p = peak(buffer);
    return p ? p->time : 0;
}
