#pragma once
// A metronome on the platform's sampler: two one-shot clicks, the beat sound on note 0 and the
// down-beat sound on note 1, sent as note-ons with sample offsets from a timeline that renders in
// the sampler's own pre-render notification and loops over one bar of up to 32 beats. Without a
// usable sound file it plays two synthesised beeps.
//
// Decided here:
// - Clicks are sent with the volume as a MIDI velocity, the stored byte scaled to 0...127.
// - Beat counts outside 0...32 and tempos that are not above 0 (or not finite) are refused with a
//   log line, changing nothing.
// - A tempo change keeps the beat position within the bar: a position past the new bar wraps.
// - The render side reads single words (count, volumes, flags) and a fixed table of 32 trigger
//   positions, each written whole; a change in the middle of a render takes effect in the next.
// - The metronome must stop rendering before it goes: its tap, destroyed first, removes the
//   notification.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "brindle/sequencing/BRTimelineTap.hpp"
#include "platform/avfoundation/AVAudioTime.hpp"
#include "platform/avfoundation/AVAudioUnitSampler.hpp"
#include "platform/foundation/URL.hpp"

class BRSamplerMetronome : public AVAudioUnitSampler {
public:
    static constexpr std::int32_t kMaximumBeats = 32;

    BRSamplerMetronome() : BRSamplerMetronome(std::nullopt, std::nullopt) {}
    explicit BRSamplerMetronome(const std::optional<URL>& sound) : BRSamplerMetronome(sound, std::nullopt) {}
    BRSamplerMetronome(const std::optional<URL>& sound, const std::optional<URL>& downBeatSound);
    ~BRSamplerMetronome() override;

    // At the first frame of the next render buffer, or at the time's stamp.
    void play();
    void playAt(const std::shared_ptr<AVAudioTime>& time);
    // Keeps the position, so `play` goes on from there.
    void stop();
    bool isPlaying() const;

    double tempo() const;
    void setTempo(double tempo);
    void setTempo(double tempo, const std::shared_ptr<AVAudioTime>& atTime);
    void setTempo(double tempo, std::int32_t andBeats, AudioTimeStamp atTime);
    std::int32_t beatCount() const { return beatCount_.load(std::memory_order_relaxed); }
    void setBeatCount(std::int32_t beatCount);
    void setBeatCount(std::int32_t beatCount, const std::shared_ptr<AVAudioTime>& atTime);
    // Beats from the bar's start.
    double beatTime();
    double beatTimeAtTime(const std::shared_ptr<AVAudioTime>& time);
    void setBeatTime(double beatTime);
    void setBeatTime(double beatTime, const std::shared_ptr<AVAudioTime>& atTime);

    const std::optional<URL>& sound() const { return soundURL_; }
    void setSound(const URL& sound);
    const std::optional<URL>& downBeatSound() const { return downBeatSoundURL_; }
    void setDownBeatSound(const URL& downBeatSound);
    // 0...1, kept as a byte.
    float beatVolume() const { return static_cast<float>(beatVolume_.load(std::memory_order_relaxed)) / 255.0f; }
    void setBeatVolume(float volume) { beatVolume_.store(volumeByte(volume), std::memory_order_relaxed); }
    float downBeatVolume() const {
        return static_cast<float>(downBeatVolume_.load(std::memory_order_relaxed)) / 255.0f;
    }
    void setDownBeatVolume(float volume) { downBeatVolume_.store(volumeByte(volume), std::memory_order_relaxed); }

    // Sets the two clicks from the files that exist (one standing in for a missing other); false,
    // silent and the preset kept, when neither exists.
    bool setPresetWithSound(const std::optional<URL>& sound, const std::optional<URL>& downBeatSound);
    // Writes the two beeps to the temporary folder, loads them and removes the files.
    void loadDefaultSounds();
    BRTimelineBlock timelineBlock();

    // The tap on this sampler's unit; null when it could not be made.
    const std::shared_ptr<BRTimelineTap>& tap() const { return tap_; }

private:
    static std::uint8_t volumeByte(float volume);
    static AudioTimeStamp stampOrNow(const std::shared_ptr<AVAudioTime>& time);
    void click(const AudioTimeStamp* timeStamp, UInt32 offset, UInt32 frames);

    double sampleRate_ = 44100;
    AudioUnit unit_ = nullptr;
    std::atomic<double> beatsPerSample_{0};
    std::atomic<std::int32_t> beatCount_{4};
    std::array<std::atomic<double>, kMaximumBeats> triggers_{};
    std::atomic<bool> hasSound_{false};
    std::optional<URL> soundURL_;
    std::optional<URL> downBeatSoundURL_;
    std::atomic<std::uint8_t> beatVolume_{255};
    std::atomic<std::uint8_t> downBeatVolume_{255};
    std::shared_ptr<BRTimelineTap> tap_;  // last: it goes first
};
