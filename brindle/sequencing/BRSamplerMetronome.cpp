/*
 * Turns a tempo and a beat count into a table of trigger positions in samples, and sends a MIDI
 * note for those that fall inside the slice being rendered. Tempo and beat-count changes end in
 * the three-argument `setTempo`, which rewrites the table, the rate and the timeline's loop
 * together. During rendering the timeline calls `click`, which reads those results through
 * atomics. Positions in beats are the timeline's sample position times `beatsPerSample_`.
 */
#include "brindle/sequencing/BRSamplerMetronome.hpp"

#include <cmath>

#include "brindle/internals/BRLog.hpp"
#include "brindle/sequencing/BRPresetManager.hpp"
#include "platform/audiotoolbox/HostTime.hpp"
#include "platform/avfoundation/AVAudioFile.hpp"
#include "platform/avfoundation/AVAudioPCMBuffer.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/NSError.hpp"
#include "platform/foundation/NSPathUtilities.hpp"
#include "platform/foundation/NumberText.hpp"

namespace {
constexpr AVAudioFrameCount kBeepFrames = 1719;
constexpr int kFadeIn = 176;
// 396 + 1323 is 1719, so the fade-out's last write lands on the last frame of the beep. Change
// these together with `kBeepFrames`, or the fade ends early or runs past the buffer.
constexpr int kFadeOutStart = 396, kFadeOut = 1323;
constexpr UInt32 kNoteOn = 0x90;

bool exists(const std::optional<URL>& url) { return url && FileManager::defaultManager().fileExists(url->path()); }

void logIfMissing(const std::optional<URL>& url) {
    if (url && !exists(url)) BRLog("File doesn't exist at " + url->path());
}

// A short sine beep with a quick fade-in and a long fade-out.
void fillBeep(AVAudioPCMBuffer& buffer, double frequency, float amplitude) {
    float* x = buffer.floatChannelData()[0];
    // The phase moves on by pi, half a cycle, per 44100 / `frequency` frames, so the tone sounds
    // an octave below the argument: 2093 gives 1046.5 Hz.
    for (AVAudioFrameCount n = 0; n < kBeepFrames; ++n)
        x[n] = amplitude * std::sin(static_cast<float>(M_PI * n / (44100.0 / frequency)));
    for (int n = 0; n < kFadeIn; ++n) x[n] *= static_cast<float>(n) / kFadeIn;
    // The factor equals (1 - e) squared: 1 at the start, 0.25 halfway and almost 0 on the last
    // frame, so the beep ends without a click.
    for (int i = 0; i < kFadeOut; ++i) {
        const float e = static_cast<float>(i) / kFadeOut;
        x[kFadeOutStart + i] *= e * (e - 2) + 1;
    }
    buffer.setFrameLength(kBeepFrames);
}

// Failures are logged and not reported to the caller; `loadDefaultSounds` copes because
// `setPresetWithSound` checks afterwards which files exist.
void writeBeep(const URL& url, const AVAudioPCMBuffer& buffer, const AVAudioFormat& fileFormat) {
    std::shared_ptr<AVAudioFile> file;
    try {
        file = AVAudioFile::forWriting(url, fileFormat.settings());
    } catch (const NSError& error) {
        BRLog(error.description());
        return;
    }
    try {
        file->write(buffer);
    } catch (const NSError& error) {
        BRLog(error.description());
    }
}
}  // namespace

// The order matters: the unit must be known before the tap is made on it, and `setTempo` comes
// last because it needs the sample rate and returns early without a tap. If the tap could not be
// made, `tempo()` stays 0.
BRSamplerMetronome::BRSamplerMetronome(const std::optional<URL>& sound, const std::optional<URL>& downBeatSound) {
    sampleRate_ = outputFormat(0)->sampleRate();
    unit_ = audioUnit();
    soundURL_ = sound;
    downBeatSoundURL_ = downBeatSound;
    logIfMissing(sound);
    logIfMissing(downBeatSound);
    if (!setPresetWithSound(sound, downBeatSound)) loadDefaultSounds();
    tap_ = BRTimelineTap::initWithAudioUnit(unit_, timelineBlock());
    if (tap_) tap_->setPreRender(true);
    setTempo(120);
}

BRSamplerMetronome::~BRSamplerMetronome() { tap_.reset(); }

// The fraction is cut off and the ends saturate: 0.5 gives 127.5 and is stored as 127, while 2 is
// stored as 255.
std::uint8_t BRSamplerMetronome::volumeByte(float volume) { return saturatingUInt8(static_cast<double>(volume) * 255); }

AudioTimeStamp BRSamplerMetronome::stampOrNow(const std::shared_ptr<AVAudioTime>& time) {
    if (time) return time->audioTimeStamp();
    AudioTimeStamp now{};
    now.mHostTime = mach_absolute_time();
    // Marks the host time as the one valid field, so the zero sample time is not taken for a real
    // position.
    now.mFlags = kAudioTimeStampHostTimeValid;
    return now;
}

void BRSamplerMetronome::play() { playAt(nullptr); }

void BRSamplerMetronome::playAt(const std::shared_ptr<AVAudioTime>& time) {
    if (!tap_) return;
    if (time) BRTimelineStartAtTime(tap_->timeline(), time->audioTimeStamp());
    else BRTimelineStart(tap_->timeline());
}

void BRSamplerMetronome::stop() {
    if (tap_) BRTimelineStop(tap_->timeline());
}

bool BRSamplerMetronome::isPlaying() const { return tap_ && BRTimelineIsStarted(tap_->timeline()); }

double BRSamplerMetronome::tempo() const { return beatsPerSample_.load() * sampleRate_ * 60; }

void BRSamplerMetronome::setTempo(double tempo) { setTempo(tempo, nullptr); }

void BRSamplerMetronome::setTempo(double tempo, const std::shared_ptr<AVAudioTime>& atTime) {
    setTempo(tempo, beatCount(), stampOrNow(atTime));
}

void BRSamplerMetronome::setBeatCount(std::int32_t beatCount) { setBeatCount(beatCount, nullptr); }

// Goes through `setTempo` because the bar length and the trigger table depend on the beat count as
// well as the tempo.
void BRSamplerMetronome::setBeatCount(std::int32_t beatCount, const std::shared_ptr<AVAudioTime>& atTime) {
    setTempo(tempo(), beatCount, stampOrNow(atTime));
}

// Checks its arguments before the first store. Going from 120 to 60 at 44100 Hz with four beats,
// at sample 33075: `old` is 2 / 44100, so `beat` is 1.5; `now` is 1 / 44100, so `position` is
// 66150, `bar` is 176400 and the triggers are 0, 44100, 88200 and 132300.
void BRSamplerMetronome::setTempo(double tempo, std::int32_t beats, AudioTimeStamp atTime) {
    if (beats > kMaximumBeats) {
        BRLog("Beats must be <= 32");
        return;
    }
    // A negative bar breaks the timeline's loop, and no tempo divides by zero.
    if (beats < 0) {
        BRLog("Beats must be >= 0");
        return;
    }
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused too.
    if (!(tempo > 0) || !std::isfinite(tempo)) {
        BRLog("Tempo must be > 0");
        return;
    }
    if (!tap_) return;
    BRTimeline* timeline = tap_->timeline();
    const double old = beatsPerSample_.load();
    const double now = tempo / 60 / sampleRate_;
    const double bar = beats / now;
    double beat = old * BRTimelineTimeAtTime(timeline, atTime);
    // Beat 3.5 in a bar cut to three beats becomes 0.5. With no beats the wrap is skipped, as
    // `fmod` by zero gives NaN.
    if (beats > 0 && beat >= beats) beat = std::fmod(beat, beats);
    const double position = old == 0 ? 0 : beat / now;
    // Entries from `beats` on keep their old values, which do no harm because `click` stops at the
    // beat count.
    for (std::int32_t i = 0; i < beats; ++i) triggers_[static_cast<std::size_t>(i)].store(i / now);
    beatsPerSample_.store(now);
    beatCount_.store(beats);
    // While playing, position and loop change in one call tied to `atTime`. While stopped, the
    // time serves just to read the old position, and the two are set one after the other. A count
    // of 0 gives a loop end of 0, which means no loop.
    if (BRTimelineIsStarted(timeline)) {
        BRTimelineSetState(timeline, saturatingInt64(position), 0, saturatingUInt32(bar), atTime);
    } else {
        BRTimelineSetTime(timeline, saturatingInt64(position));
        BRTimelineSetLoop(timeline, 0, bar);
    }
}

double BRSamplerMetronome::beatTime() { return beatTimeAtTime(nullptr); }

double BRSamplerMetronome::beatTimeAtTime(const std::shared_ptr<AVAudioTime>& time) {
    if (!tap_) return 0;
    return BRTimelineTimeAtTime(tap_->timeline(), stampOrNow(time)) * beatsPerSample_.load();
}

void BRSamplerMetronome::setBeatTime(double beatTime) { setBeatTime(beatTime, nullptr); }

void BRSamplerMetronome::setBeatTime(double beatTime, const std::shared_ptr<AVAudioTime>& atTime) {
    if (!tap_) return;
    // Beat 1.5 at 120 BPM and 44100 Hz is sample 33075. The divisor is not 0 here, since the
    // constructor has set a tempo whenever there is a tap.
    const std::int64_t position = saturatingInt64(beatTime / beatsPerSample_.load());
    if (atTime) BRTimelineSetTimeAtTime(tap_->timeline(), position, atTime->audioTimeStamp());
    else BRTimelineSetTime(tap_->timeline(), position);
}

void BRSamplerMetronome::setSound(const URL& sound) {
    soundURL_ = sound;
    logIfMissing(soundURL_);
    // The URL is kept even when its file is missing. If no down-beat sound was ever given, this
    // sound takes over both clicks, replacing the default beeps; if neither file exists the
    // metronome falls silent and does not return to the beeps.
    setPresetWithSound(soundURL_, downBeatSoundURL_);
}

void BRSamplerMetronome::setDownBeatSound(const URL& downBeatSound) {
    downBeatSoundURL_ = downBeatSound;
    logIfMissing(downBeatSoundURL_);
    setPresetWithSound(soundURL_, downBeatSoundURL_);
}

bool BRSamplerMetronome::setPresetWithSound(const std::optional<URL>& sound, const std::optional<URL>& downBeatSound) {
    const bool beat = exists(sound), downBeat = exists(downBeatSound);
    hasSound_.store(beat || downBeat);
    if (!beat && !downBeat) return false;
    const std::string beatPath = beat ? sound->path() : downBeatSound->path();
    const std::string downBeatPath = downBeat ? downBeatSound->path() : beatPath;
    // The order of the paths must match the notes `click` sends: 0 for the beat, 1 for the down
    // beat.
    PresetLoading::setPreset(*this, BRPresetManager::presetWithFilePaths({beatPath, downBeatPath}, true));
    return true;
}

// One buffer serves both beeps, because `fillBeep` overwrites each frame before it applies the
// fades. `sound()` and `downBeatSound()` are left as they were, so they don't name the temporary
// files.
void BRSamplerMetronome::loadDefaultSounds() {
    auto buffer = AVAudioPCMBuffer::create(AVAudioFormat::standard(44100, 1), kBeepFrames);
    auto fileFormat = AVAudioFormat::make(AVAudioCommonFormat::pcmFormatFloat32, 44100, 1, true);
    // The temporary folder is this process's own, so the fixed names meet no other program.
    const URL high = URL::fileURLWithPath(NSTemporaryDirectory() + "highBeep.caf");
    const URL low = URL::fileURLWithPath(NSTemporaryDirectory() + "lowBeep.caf");
    fillBeep(*buffer, 2093, 1);
    writeBeep(high, *buffer, *fileFormat);
    fillBeep(*buffer, 1046.5, 0.75f);
    writeBeep(low, *buffer, *fileFormat);
    setPresetWithSound(low, high);
    // Removed only after the preset is set, which needs the files. A file that was never written
    // makes the removal throw, and that is ignored.
    for (const auto& url : {high, low}) {
        try {
            FileManager::defaultManager().removeItem(url.path());
        } catch (const NSError&) {
        }
    }
}

BRTimelineBlock BRSamplerMetronome::timelineBlock() {
    // Captures a bare `this`, so the tap that holds the block must not outlive the metronome.
    return [this](BRTimeline*, const AudioTimeStamp* timeStamp, UInt32 offset, UInt32 frames, AudioBufferList*) {
        click(timeStamp, offset, frames);
    };
}

void BRSamplerMetronome::click(const AudioTimeStamp* timeStamp, UInt32 offset, UInt32 frames) {
    if (!hasSound_.load(std::memory_order_relaxed)) return;
    // The slice is half open: a trigger exactly at `t1` belongs to the next slice, so it is not
    // sent twice.
    const double t0 = timeStamp->mSampleTime, t1 = t0 + frames;
    // The cap keeps the index inside the trigger table.
    for (std::int32_t i = 0; i < std::min(beatCount_.load(std::memory_order_relaxed), kMaximumBeats); ++i) {
        const double trigger = triggers_[static_cast<std::size_t>(i)].load(std::memory_order_relaxed);
        if (trigger < t0 || trigger >= t1) continue;
        const unsigned byte = i == 0 ? downBeatVolume_.load(std::memory_order_relaxed)
                                     : beatVolume_.load(std::memory_order_relaxed);
        // The stored byte as a MIDI velocity, rounded.
        const UInt32 velocity = (byte * 127 * 2 + 255) / (255 * 2);
        // `offset` is where this slice begins in the render buffer. When a bar of 88200 wraps 200
        // frames into a buffer, the slice after the wrap has `t0` 0 and `offset` 200, so trigger 0
        // sounds on frame 200. Byte 127 becomes velocity 63 and 255 becomes 127; byte 0 becomes
        // velocity 0, which MIDI treats as a note-off. No note-offs are sent, as the sounds are
        // one-shots.
        MusicDeviceMIDIEvent(unit_, kNoteOn, i == 0 ? 1 : 0, velocity, saturatingUInt32(trigger - t0 + offset));
    }
}
