/*
 * Builds audio formats and converts them to and from stream descriptions and settings
 * dictionaries. The factories filter bad rates and channel counts through one shared check and
 * report refusal as a null pointer, so callers test the result before using it. Settings are first
 * turned into a stream description, which then takes the same path as one supplied directly. Each
 * format keeps that description beside a common-format tag, and the two must agree because
 * equality compares both.
 */
#include "platform/avfoundation/AVAudioFormat.hpp"

#include <cmath>
#include <cstdio>

namespace {
constexpr AVAudioChannelCount kMaxChannels = 64;

// The finite test is what stops an infinite rate, which would pass `rate > 0`; a NaN fails either
// test.
bool acceptable(double rate, AVAudioChannelCount channels) {
    return channels > 0 && channels <= kMaxChannels && std::isfinite(rate) && rate > 0;
}

// Zero doubles as "not a PCM sample type", which `make` uses to refuse `otherFormat`.
std::uint32_t bytesPerSample(AVAudioCommonFormat f) {
    switch (f) {
        case AVAudioCommonFormat::pcmFormatFloat32: return 4;
        case AVAudioCommonFormat::pcmFormatFloat64: return 8;
        case AVAudioCommonFormat::pcmFormatInt16: return 2;
        case AVAudioCommonFormat::pcmFormatInt32: return 4;
        default: return 0;
    }
}

// Classifies a description by its format id, byte order, number type and bit depth. Valid PCM can
// still end up as `otherFormat`: big-endian samples, 24-bit integers, or 16-bit integers without
// the signed flag.
AVAudioCommonFormat commonFrom(const AudioStreamBasicDescription& d) {
    if (d.mFormatID != kAudioFormatLinearPCM || (d.mFormatFlags & kAudioFormatFlagIsBigEndian)) {
        return AVAudioCommonFormat::otherFormat;
    }
    bool isFloat = d.mFormatFlags & kAudioFormatFlagIsFloat;
    if (isFloat && d.mBitsPerChannel == 32) return AVAudioCommonFormat::pcmFormatFloat32;
    if (isFloat && d.mBitsPerChannel == 64) return AVAudioCommonFormat::pcmFormatFloat64;
    if (!isFloat && (d.mFormatFlags & kAudioFormatFlagIsSignedInteger)) {
        if (d.mBitsPerChannel == 16) return AVAudioCommonFormat::pcmFormatInt16;
        if (d.mBitsPerChannel == 32) return AVAudioCommonFormat::pcmFormatInt32;
    }
    return AVAudioCommonFormat::otherFormat;
}
}  // namespace

// Tries each numeric alternative of the variant in turn; `get_if` gives null for a type that isn't
// held, so a text falls through to the final empty result.
std::optional<double> AVAudioSettingNumber(const AVAudioSettings& settings, const std::string& key) {
    auto it = settings.find(key);
    if (it == settings.end()) return std::nullopt;
    if (auto b = std::get_if<bool>(&it->second)) return *b ? 1.0 : 0.0;
    if (auto i = std::get_if<std::int64_t>(&it->second)) return static_cast<double>(*i);
    if (auto d = std::get_if<double>(&it->second)) return *d;
    return std::nullopt;
}

std::shared_ptr<AVAudioChannelLayout> AVAudioChannelLayout::forChannelCount(AVAudioChannelCount channels) {
    // The count has to fit in the low 16 bits, or the OR below would alter the layout part of the
    // tag. With 6 channels the tag becomes 0x930006, from which `channelCount()` reads 6 back.
    if (channels == 0 || channels > 0xFFFFu) return nullptr;
    if (channels == 1) return std::make_shared<AVAudioChannelLayout>(kAudioChannelLayoutTag_Mono);
    if (channels == 2) return std::make_shared<AVAudioChannelLayout>(kAudioChannelLayoutTag_Stereo);
    return std::make_shared<AVAudioChannelLayout>(kAudioChannelLayoutTag_DiscreteInOrder | channels);
}

std::shared_ptr<AVAudioFormat> AVAudioFormat::make(AVAudioCommonFormat format, double sampleRate, bool interleaved,
                                                   std::shared_ptr<AVAudioChannelLayout> layout) {
    if (!layout) return nullptr;
    // The layout's count goes through the same channel check, so a tag whose low 16 bits are zero
    // is refused.
    auto made = make(format, sampleRate, layout->channelCount(), interleaved);
    if (made) made->layout_ = std::move(layout);
    return made;
}

// Skips the rate and channel check, so this is the one factory here that yields a format with zero
// channels.
std::shared_ptr<AVAudioFormat> AVAudioFormat::empty() { return std::make_shared<AVAudioFormat>(); }

std::shared_ptr<AVAudioFormat> AVAudioFormat::standard(double sampleRate, AVAudioChannelCount channels) {
    return make(AVAudioCommonFormat::pcmFormatFloat32, sampleRate, channels, false);
}

std::shared_ptr<AVAudioFormat> AVAudioFormat::make(AVAudioCommonFormat format, double sampleRate,
                                                   AVAudioChannelCount channels, bool interleaved) {
    std::uint32_t bytes = bytesPerSample(format);
    if (bytes == 0 || !acceptable(sampleRate, channels)) return nullptr;
    AudioStreamBasicDescription d;
    d.mSampleRate = sampleRate;
    d.mFormatID = kAudioFormatLinearPCM;
    bool isFloat = format == AVAudioCommonFormat::pcmFormatFloat32 || format == AVAudioCommonFormat::pcmFormatFloat64;
    d.mFormatFlags = (isFloat ? kAudioFormatFlagIsFloat : kAudioFormatFlagIsSignedInteger) | kAudioFormatFlagIsPacked |
                     (interleaved ? 0 : kAudioFormatFlagIsNonInterleaved);
    d.mChannelsPerFrame = channels;
    d.mBitsPerChannel = bytes * 8;
    d.mFramesPerPacket = 1;
    // When deinterleaved, each channel has its own buffer and a frame counts one sample of one
    // channel. Stereo Int16 takes 2 * 2 = 4 bytes per frame interleaved, but 2 deinterleaved.
    d.mBytesPerFrame = interleaved ? bytes * channels : bytes;
    d.mBytesPerPacket = d.mBytesPerFrame;
    auto f = std::make_shared<AVAudioFormat>();
    f->common_ = format;
    f->asbd_ = d;
    return f;
}

// Keeps the description as given and derives only the common format from it. An unrecognised
// encoding is still accepted, as `otherFormat`; only the rate and channel count can cause a
// refusal.
std::shared_ptr<AVAudioFormat> AVAudioFormat::fromStreamDescription(const AudioStreamBasicDescription& asbd) {
    if (!acceptable(asbd.mSampleRate, asbd.mChannelsPerFrame)) return nullptr;
    auto f = std::make_shared<AVAudioFormat>();
    f->asbd_ = asbd;
    f->common_ = commonFrom(asbd);
    return f;
}

std::shared_ptr<AVAudioFormat> AVAudioFormat::fromSettings(const AVAudioSettings& s) {
    auto id = AVAudioSettingNumber(s, AVFormatIDKey);
    auto rate = AVAudioSettingNumber(s, AVSampleRateKey);
    auto channels = AVAudioSettingNumber(s, AVNumberOfChannelsKey);
    // Rate and channel count are mandatory, and a text value counts as missing. The rate's own
    // range is checked later, in `fromStreamDescription`.
    if (!rate || !channels || *channels < 1 || *channels > kMaxChannels) return nullptr;
    // Without a format id the settings are taken as linear PCM.
    AudioFormatID formatID = id ? static_cast<AudioFormatID>(*id) : kAudioFormatLinearPCM;
    auto ch = static_cast<AVAudioChannelCount>(*channels);
    AudioStreamBasicDescription d;
    d.mSampleRate = *rate;
    d.mFormatID = formatID;
    d.mChannelsPerFrame = ch;
    if (formatID == kAudioFormatLinearPCM) {
        // Absent PCM keys default to 16-bit, signed integer, little-endian, interleaved.
        double bits = AVAudioSettingNumber(s, AVLinearPCMBitDepthKey).value_or(16);
        bool isFloat = AVAudioSettingNumber(s, AVLinearPCMIsFloatKey).value_or(0) != 0;
        bool bigEndian = AVAudioSettingNumber(s, AVLinearPCMIsBigEndianKey).value_or(0) != 0;
        bool nonInterleaved = AVAudioSettingNumber(s, AVLinearPCMIsNonInterleaved).value_or(0) != 0;
        // Only whole-byte depths pass: 24 gives 3 bytes per sample, while 12 returns null. A
        // fraction is dropped first, so 16.5 counts as 16.
        if (bits < 8 || bits > 64 || static_cast<int>(bits) % 8 != 0) return nullptr;
        auto bytes = static_cast<std::uint32_t>(bits) / 8;
        d.mBitsPerChannel = bytes * 8;
        d.mFormatFlags = (isFloat ? kAudioFormatFlagIsFloat : kAudioFormatFlagIsSignedInteger) | kAudioFormatFlagIsPacked |
                         (bigEndian ? kAudioFormatFlagIsBigEndian : 0) |
                         (nonInterleaved ? kAudioFormatFlagIsNonInterleaved : 0);
        d.mFramesPerPacket = 1;
        d.mBytesPerFrame = nonInterleaved ? bytes : bytes * ch;
        d.mBytesPerPacket = d.mBytesPerFrame;
    }
    return fromStreamDescription(d);
}

AVAudioSettings AVAudioFormat::settings() const {
    AVAudioSettings s;
    // The cast selects the variant's integer alternative; the flags further down are stored as
    // bools. `AVAudioSettingNumber` reads either kind back.
    s[AVFormatIDKey] = static_cast<std::int64_t>(asbd_.mFormatID);
    s[AVSampleRateKey] = asbd_.mSampleRate;
    s[AVNumberOfChannelsKey] = static_cast<std::int64_t>(asbd_.mChannelsPerFrame);
    // The PCM keys are written only for linear PCM, matching the branch in `fromSettings` that
    // reads them.
    if (asbd_.mFormatID == kAudioFormatLinearPCM) {
        s[AVLinearPCMBitDepthKey] = static_cast<std::int64_t>(asbd_.mBitsPerChannel);
        s[AVLinearPCMIsFloatKey] = (asbd_.mFormatFlags & kAudioFormatFlagIsFloat) != 0;
        s[AVLinearPCMIsBigEndianKey] = (asbd_.mFormatFlags & kAudioFormatFlagIsBigEndian) != 0;
        s[AVLinearPCMIsNonInterleaved] = !isInterleaved();
    }
    return s;
}

std::string AVAudioFormat::description() const {
    const char* kind = "";
    switch (common_) {
        case AVAudioCommonFormat::pcmFormatFloat32: kind = "Float32"; break;
        case AVAudioCommonFormat::pcmFormatFloat64: kind = "Float64"; break;
        case AVAudioCommonFormat::pcmFormatInt16: kind = "Int16"; break;
        case AVAudioCommonFormat::pcmFormatInt32: kind = "Int32"; break;
        // PCM without a common format, such as 24-bit, prints as "PCM".
        default: kind = asbd_.mFormatID == kAudioFormatLinearPCM ? "PCM" : "compressed"; break;
    }
    char text[160];
    // The rate is rounded to whole hertz, so formats that differ by a fraction can print alike.
    // `snprintf` bounds the text to the buffer.
    std::snprintf(text, sizeof text, "<AVAudioFormat %p:  %u ch,  %.0f Hz, %s%s>", static_cast<const void*>(this),
                  asbd_.mChannelsPerFrame, asbd_.mSampleRate, kind, isInterleaved() ? ", interleaved" : ", non-inter");
    return text;
}

bool sameFormat(const std::shared_ptr<AVAudioFormat>& a, const std::shared_ptr<AVAudioFormat>& b) {
    // With at least one side null, comparing the pointers is true only when both are null, and
    // nothing is dereferenced.
    if (!a || !b) return a == b;
    return *a == *b;
}
