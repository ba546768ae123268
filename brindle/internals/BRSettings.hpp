#pragma once
// Process-wide audio configuration of the framework: the format every connection uses, buffer
// lengths, ramp duration, logging and notification switches, and the audio-session set-up.
// Everything is class-level state with a default. The switches are atomics so any thread may read
// them; kernels and units read the format when they are made, so a change reaches only later ones.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/avfoundation/AVAudioFormat.hpp"
#include "platform/avfoundation/AVAudioSession.hpp"
#include "platform/foundation/NSError.hpp"

class BRSettings {
public:
    BRSettings() = delete;

    // A buffer length as the power of two of its length in samples.
    class BufferLength {
    public:
        enum Value : int {
            samples32 = 5,
            samples64 = 6,
            samples128 = 7,
            samples256 = 8,
            samples512 = 9,
            samples1024 = 10,
            samples2048 = 11,
            samples4096 = 12,
        };
        constexpr BufferLength(Value value) : value_(value) {}
        static std::optional<BufferLength> fromRaw(int raw);
        constexpr int rawValue() const { return value_; }
        constexpr Value value() const { return value_; }
        std::uint32_t samplesCount() const;
        // Seconds at the current `BRSettings::sampleRate()`.
        double duration() const;
        friend constexpr bool operator==(BufferLength, BufferLength) = default;

    private:
        Value value_;
    };

    class SessionCategory {
    public:
        enum Value : int {
            ambient = 0,
            soloAmbient = 1,
            playback = 2,
            record = 3,
            playAndRecord = 4,
            reserved = 5,
            multiRoute = 6,
        };
        constexpr SessionCategory(Value value) : raw_(value) {}
        static std::optional<SessionCategory> fromRaw(int raw);
        // A bare integer as a caller of the raw-options form of `setSession` may pass; a value
        // outside the table stands for the solo-ambient category.
        static constexpr SessionCategory unchecked(int raw) { return SessionCategory(raw); }
        constexpr int rawValue() const { return raw_; }
        const AVAudioSessionCategory& avCategory() const;
        // The platform category's own text, so logs name the system category.
        std::string description() const { return avCategory(); }
        friend constexpr bool operator==(SessionCategory, SessionCategory) = default;

    private:
        constexpr explicit SessionCategory(int raw) : raw_(raw) {}
        int raw_;
    };

    // The curve of a gain change.
    class RampType {
    public:
        enum Value : int { linear = 0, exponential = 1, logarithmic = 2, sCurve = 3 };
        constexpr RampType(Value value) : value_(value) {}
        static std::optional<RampType> fromRaw(int raw);
        constexpr int rawValue() const { return value_; }
        constexpr Value value() const { return value_; }
        friend constexpr bool operator==(RampType, RampType) = default;

    private:
        Value value_;
    };

    // Standard format at 44100 Hz, 2 channels (the empty format if refused); made once.
    static std::shared_ptr<AVAudioFormat> defaultAudioFormat();
    static std::shared_ptr<AVAudioFormat> audioFormat();
    // Also asks the session for a preferred sample rate equal to the format's (failure is logged).
    static void setAudioFormat(std::shared_ptr<AVAudioFormat> format);
    static double sampleRate();
    static void setSampleRate(double sampleRate);
    static AVAudioChannelCount channelCount();
    static void setChannelCount(AVAudioChannelCount channelCount);

    static BufferLength bufferLength();
    static void setBufferLength(BufferLength length);
    static BufferLength recordingBufferLength();
    static void setRecordingBufferLength(BufferLength length);
    static bool fixTruncatedRecordings();
    static void setFixTruncatedRecordings(bool value);
    static double rampDuration();
    static void setRampDuration(double seconds);
    static bool enableLogging();
    static void setEnableLogging(bool value);
    static bool notificationsEnabled();
    static void setNotificationsEnabled(bool value);
    static bool audioInputEnabled();
    static void setAudioInputEnabled(bool value);
    static bool playbackWhileMuted();
    static void setPlaybackWhileMuted(bool value);
    static bool mixWithOthers();
    static void setMixWithOthers(bool value);
    static bool defaultToSpeaker();
    static void setDefaultToSpeaker(bool value);
    static bool useBluetooth();
    static void setUseBluetooth(bool value);
    static bool allowAirPlay();
    static void setAllowAirPlay(bool value);
    static AVAudioSessionCategoryOptions bluetoothOptions();
    static void setBluetoothOptions(AVAudioSessionCategoryOptions options);
    static bool enableEchoCancellation();
    static void setEnableEchoCancellation(bool value);
    static bool allowHapticsAndSystemSoundsDuringRecording();
    // Also applies the value to the session at once (failure is logged).
    static void setAllowHapticsAndSystemSoundsDuringRecording(bool value);
    static bool disableAVAudioSessionCategoryManagement();
    static void setDisableAVAudioSessionCategoryManagement(bool value);
    static bool disableAudioSessionDeactivationOnStop();
    static void setDisableAudioSessionDeactivationOnStop(bool value);
    static bool enableRouteChangeHandling();
    static void setEnableRouteChangeHandling(bool value);
    static bool enableCategoryChangeHandling();
    static void setEnableCategoryChangeHandling(bool value);

    // The session's current IO buffer duration; setting asks the session for it as preferred.
    static double ioBufferDuration();
    static void setIOBufferDuration(double seconds);

    static const std::shared_ptr<AVAudioSession>& session();
    // Whether the main bundle lists "audio" among its "UIBackgroundModes"; computed once.
    static bool appSupportsBackgroundAudio();
    static bool infoDictionaryListsBackgroundAudio(const nlohmann::json& infoDictionary);
    // Whether an output of the current route is headphones or Bluetooth; read live.
    static bool headPhonesPlugged();

    static SessionCategory computedSessionCategory();
    static AVAudioSessionCategoryOptions computedSessionOptions();

    // Category, haptics flag, preferred IO buffer duration, activation, in that order; stops at
    // the first failure and throws its error (a failure of the haptics step is only logged).
    // Does nothing while category management is disabled.
    static void setSession(SessionCategory category, AVAudioSessionCategoryOptions with = {});
    static void setSession(SessionCategory category, std::uint64_t options);
    // The same for callers that do not handle exceptions: false with the error handed out.
    static bool setSession(SessionCategory category, std::uint64_t options, std::optional<NSError>* error);
};
