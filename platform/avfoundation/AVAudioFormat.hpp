#pragma once
// Audio formats. The standard format is deinterleaved 32-bit float; a format the platform refuses
// (no channels, more than 64, a rate that is not positive) is a null pointer from the factories.
// The settings dictionary uses the platform's keys with numbers, flags and texts as values.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "platform/audiotoolbox/AudioStreamBasicDescription.hpp"

using AVAudioChannelCount = std::uint32_t;
using AVAudioFrameCount = std::uint32_t;
using AVAudioFramePosition = std::int64_t;

enum class AVAudioCommonFormat : int {
    otherFormat = 0,
    pcmFormatFloat32 = 1,
    pcmFormatFloat64 = 2,
    pcmFormatInt16 = 3,
    pcmFormatInt32 = 4,
};

using AVAudioSettingValue = std::variant<bool, std::int64_t, double, std::string>;
using AVAudioSettings = std::map<std::string, AVAudioSettingValue>;

inline const std::string AVFormatIDKey = "AVFormatIDKey";
inline const std::string AVSampleRateKey = "AVSampleRateKey";
inline const std::string AVNumberOfChannelsKey = "AVNumberOfChannelsKey";
inline const std::string AVLinearPCMBitDepthKey = "AVLinearPCMBitDepthKey";
inline const std::string AVLinearPCMIsFloatKey = "AVLinearPCMIsFloatKey";
inline const std::string AVLinearPCMIsBigEndianKey = "AVLinearPCMIsBigEndianKey";
inline const std::string AVLinearPCMIsNonInterleaved = "AVLinearPCMIsNonInterleaved";
inline const std::string AVEncoderBitRateKey = "AVEncoderBitRateKey";
inline const std::string AVEncoderBitRateStrategyKey = "AVEncoderBitRateStrategyKey";
inline const std::string AVAudioBitRateStrategy_Constant = "AVAudioBitRateStrategy_Constant";

// A setting read as a number (bools as 0/1); nothing when absent or a text.
std::optional<double> AVAudioSettingNumber(const AVAudioSettings& settings, const std::string& key);

using AudioChannelLayoutTag = std::uint32_t;
// Tags carry their channel count in the low 16 bits.
constexpr AudioChannelLayoutTag kAudioChannelLayoutTag_Mono = (100u << 16) | 1;
constexpr AudioChannelLayoutTag kAudioChannelLayoutTag_Stereo = (101u << 16) | 2;
constexpr AudioChannelLayoutTag kAudioChannelLayoutTag_DiscreteInOrder = 147u << 16;

// Which channel is which: a layout tag and its channel count.
class AVAudioChannelLayout {
public:
    explicit AVAudioChannelLayout(AudioChannelLayoutTag tag) : tag_(tag) {}
    // Mono, stereo, else that many discrete channels in order.
    static std::shared_ptr<AVAudioChannelLayout> forChannelCount(AVAudioChannelCount channels);
    AudioChannelLayoutTag layoutTag() const { return tag_; }
    AVAudioChannelCount channelCount() const { return tag_ & 0xFFFFu; }

private:
    AudioChannelLayoutTag tag_;
};

class AVAudioFormat {
public:
    // The empty format: no channels, rate 0, `otherFormat`.
    AVAudioFormat() = default;

    static std::shared_ptr<AVAudioFormat> standard(double sampleRate, AVAudioChannelCount channels);
    static std::shared_ptr<AVAudioFormat> make(AVAudioCommonFormat format, double sampleRate,
                                               AVAudioChannelCount channels, bool interleaved);
    // The channel count comes from the layout; null without one.
    static std::shared_ptr<AVAudioFormat> make(AVAudioCommonFormat format, double sampleRate, bool interleaved,
                                               std::shared_ptr<AVAudioChannelLayout> layout);
    static std::shared_ptr<AVAudioFormat> fromStreamDescription(const AudioStreamBasicDescription& asbd);
    // Linear PCM settings become a PCM format; compressed ones keep their id with no common format.
    static std::shared_ptr<AVAudioFormat> fromSettings(const AVAudioSettings& settings);
    static std::shared_ptr<AVAudioFormat> empty();

    double sampleRate() const { return asbd_.mSampleRate; }
    AVAudioChannelCount channelCount() const { return asbd_.mChannelsPerFrame; }
    bool isInterleaved() const { return (asbd_.mFormatFlags & kAudioFormatFlagIsNonInterleaved) == 0; }
    bool isStandard() const { return common_ == AVAudioCommonFormat::pcmFormatFloat32 && !isInterleaved(); }
    AVAudioCommonFormat commonFormat() const { return common_; }
    // Optional; formats compare equal whatever their layouts.
    const std::shared_ptr<AVAudioChannelLayout>& channelLayout() const { return layout_; }
    const AudioStreamBasicDescription& streamDescription() const { return asbd_; }
    AVAudioSettings settings() const;
    // "<AVAudioFormat 0x…:  2 ch,  44100 Hz, Float32, non-inter>"
    std::string description() const;

    friend bool operator==(const AVAudioFormat& a, const AVAudioFormat& b) {
        return a.common_ == b.common_ && a.asbd_ == b.asbd_;
    }

private:
    AVAudioCommonFormat common_ = AVAudioCommonFormat::otherFormat;
    AudioStreamBasicDescription asbd_{};
    std::shared_ptr<AVAudioChannelLayout> layout_;
};

// Equality of two possibly-null format pointers by value.
bool sameFormat(const std::shared_ptr<AVAudioFormat>& a, const std::shared_ptr<AVAudioFormat>& b);
