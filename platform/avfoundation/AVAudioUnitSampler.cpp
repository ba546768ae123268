/*
 * Plays notes from recorded files, preset dictionaries or SoundFont banks. A load builds a whole
 * SamplerInstrument on the calling thread and then publishes it through a handoff; the render
 * block picks it up at the start of a cycle. Rendering cuts the cycle at its MIDI events, mixes
 * voices or the bank between them, and applies master gain and pan at the end. Gain, pan, tuning
 * and the reset request cross threads as atomics, while voices, bends and pedals belong to
 * rendering. Loaders must finish everything that can throw before they publish.
 */
#include "platform/avfoundation/AVAudioUnitSampler.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <map>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>

#include "platform/audiotoolbox/AudioComponent.hpp"
#include "platform/audiotoolbox/TakePending.hpp"
#include "platform/avfoundation/AVAudioFile.hpp"
#include "platform/avfoundation/AVAudioRenderHandoff.hpp"
#include "platform/avfoundation/AVAudioUnitSamplerSoundFont.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/FoundationErrors.hpp"
#include "platform/foundation/PropertyListSerialization.hpp"

namespace {
constexpr AudioComponentDescription kSamplerDescription{kAudioUnitType_MusicDevice, 0x73616D70 /*samp*/,
                                                        0x6170706C /*appl*/, 0, 0};
constexpr int kVoices = 32;
constexpr int kChannels = 16;
constexpr int kFirstRootKey = 60;
constexpr double kFileReleaseSeconds = 0.01;
// This floor keeps the release time above zero, since start() divides by it to get the fade step.
constexpr double kShortestPresetRelease = 0.001;
constexpr std::int64_t kIgnoresNoteOff = 11;

struct SamplerSample {
    double sampleRate = 44100;
    std::int64_t frames = 0;
    // Each channel holds one zero past the last frame, for interpolation.
    std::vector<std::vector<float>> channels;
};

// One playable key range of an instrument. It doesn't own its sample: the pointer leads into the
// instrument's samples, which are held by unique_ptr so that their addresses stay put while the
// vector grows.
struct SamplerZone {
    const SamplerSample* sample = nullptr;
    int minKey = 0, maxKey = 127, rootKey = kFirstRootKey;
    bool loop = false, ignoresNoteOff = false;
    double attack = 0, release = kFileReleaseSeconds;
    double transpose = 0;  // semitones
    float gain = 1, left = 1, right = 1;
};

struct SamplerInstrument {
    std::vector<std::unique_ptr<SamplerSample>> samples;
    std::vector<SamplerZone> zones;
    // True for file lists, where one zone answers a note by root distance; false for presets,
    // where key ranges decide and several zones may answer.
    bool byNearestRoot = true;
    std::unique_ptr<AVAudioUnitSamplerSoundFont> soundFont;  // when set, it plays instead of the zones
};

// Decodes a whole file into float channels at the file's own rate; the rate difference is made up
// later in a voice's step. A file with no frames is accepted and yields a sample that start()
// refuses to play.
SamplerSample readSample(const URL& url) {
    AVAudioFile file(url);
    SamplerSample sample;
    sample.sampleRate = file.processingFormat()->sampleRate();
    sample.channels.assign(file.processingFormat()->channelCount(), {});
    if (file.length() > 0) {
        auto buffer = AVAudioFileReadToEnd(file);
        if (!buffer->floatChannelData()) throw NSError(NSOSStatusErrorDomain, kAudioFileUnsupportedDataFormatError);
        sample.frames = buffer->frameLength();
        for (std::size_t c = 0; c < sample.channels.size(); ++c) {
            const float* data = buffer->floatChannelData()[c];
            sample.channels[c].assign(data, data + sample.frames);
        }
    }
    // The extra zero lets the mixer read index + 1 at the last frame, so a sample that doesn't
    // loop slides to silence instead of reading past its end.
    for (auto& channel : sample.channels) channel.push_back(0.0f);
    return sample;
}

// A balance: each side is at full level until the position moves away from it.
void balance(double pan, float& left, float& right) {
    // The position runs from -1 to 1 and is clamped: 0.25 gives left 0.75 and right 1, and -1
    // gives left 1 and right 0.
    const double p = std::clamp(pan, -1.0, 1.0);
    left = static_cast<float>(p > 0 ? 1 - p : 1);
    right = static_cast<float>(p < 0 ? 1 + p : 1);
}

[[noreturn]] void badPreset(const std::string& what) {
    throw NSError(NSCocoaErrorDomain, NSPropertyListReadCorruptError,
                  {{NSLocalizedFailureReasonErrorKey, std::string("Sampler preset: ") + what}});
}

// Looks up a required entry and checks its type with the given json predicate, throwing when the
// entry is absent or of another type. The result is a reference into dict, so dict must outlive
// it.
const nlohmann::json& member(const nlohmann::json& dict, const char* key, bool (nlohmann::json::*is)() const,
                             const char* what) {
    if (!dict.is_object()) badPreset(std::string("expected a dictionary holding \"") + key + "\"");
    auto it = dict.find(key);
    if (it == dict.end() || !((*it).*is)()) badPreset(std::string("\"") + key + "\" is not " + what);
    return *it;
}

// Absence gives the fallback, but an entry that is present with a wrong type still throws.
double numberOr(const nlohmann::json& dict, const char* key, double fallback) {
    auto it = dict.find(key);
    if (it == dict.end()) return fallback;
    if (!it->is_number()) badPreset(std::string("\"") + key + "\" is not a number");
    return it->get<double>();
}

int keyOf(const nlohmann::json& zone, const char* key) {
    const auto& v = member(zone, key, &nlohmann::json::is_number_integer, "an integer");
    // Read at 64 bits and checked before narrowing, so that a key such as 300 is rejected rather
    // than wrapped.
    const auto k = v.get<std::int64_t>();
    if (k < 0 || k > 127) badPreset(std::string("\"") + key + "\" is outside 0...127");
    return static_cast<int>(k);
}

// Attack and release of the layer's amplitude envelope (ID 0); absent stages keep the defaults.
void envelopeTimes(const nlohmann::json& layer, SamplerZone& zone) {
    auto envelopes = layer.find("Envelopes");
    if (envelopes == layer.end()) return;
    if (!envelopes->is_array()) badPreset("\"Envelopes\" is not an array");
    for (const auto& envelope : *envelopes) {
        // An envelope without an ID counts as ID 0. The first such envelope that has stages
        // settles the times, and later ones are not looked at.
        if (numberOr(envelope, "ID", 0) != 0) continue;
        auto stages = envelope.find("Stages");
        if (stages == envelope.end()) continue;
        if (!stages->is_array()) badPreset("\"Stages\" is not an array");
        for (const auto& stage : *stages) {
            // A stage without a number gets -1, which matches neither the attack nor the release.
            // Negative times are raised to zero.
            const double number = numberOr(stage, "stage", -1);
            const double time = std::max(0.0, numberOr(stage, "time", 0));
            if (number == 1) zone.attack = time;
            if (number == 5) zone.release = std::max(time, kShortestPresetRelease);
        }
        return;
    }
}

// Builds an instrument from a preset in two passes: first the file references are decoded and
// indexed by number, then the zones find their samples by that number. Nothing outside the local
// instrument changes, so an exception from a bad entry or an unreadable file simply discards the
// work.
std::unique_ptr<SamplerInstrument> readPreset(const nlohmann::json& preset, const std::string& folder) {
    auto instrument = std::make_unique<SamplerInstrument>();
    instrument->byNearestRoot = false;
    std::map<std::int64_t, const SamplerSample*> byNumber;
    for (const auto& [key, value] : member(preset, "file-references", &nlohmann::json::is_object, "a dictionary").items()) {
        std::int64_t number = 0;
        const char* digits = key.c_str() + 7;
        // The digits start after the seven characters of "Sample:", and the parse must reach the
        // end of the key: "Sample:12" gives 12, while "Sample:" and "Sample:12a" are rejected.
        if (key.rfind("Sample:", 0) != 0 || !*digits ||
            std::from_chars(digits, key.c_str() + key.size(), number).ptr != key.c_str() + key.size())
            badPreset("file reference \"" + key + "\" is not \"Sample:\" and a number");
        if (!value.is_string()) badPreset("file reference \"" + key + "\" is not a path");
        std::string path = value.get<std::string>();
        // Absolute paths stay as they are, and so do relative ones when no folder is given, as
        // with loadPreset.
        if (!path.starts_with("/") && !folder.empty()) path = folder + "/" + path;
        instrument->samples.push_back(std::make_unique<SamplerSample>(readSample(URL::fileURLWithPath(path))));
        byNumber[number] = instrument->samples.back().get();
    }
    const auto& layers = member(member(preset, "Instrument", &nlohmann::json::is_object, "a dictionary"), "Layers",
                                &nlohmann::json::is_array, "an array");
    for (const auto& layer : layers) {
        // Settings shared by the layer are gathered once and copied into its zones. A layer that
        // is not a dictionary looks empty to these optional lookups and is rejected when "Zones"
        // is required.
        SamplerZone common;
        common.release = kShortestPresetRelease;
        envelopeTimes(layer, common);
        auto trigger = layer.find("trigger mode");
        common.ignoresNoteOff = trigger != layer.end() && trigger->is_number_integer() && *trigger == kIgnoresNoteOff;
        for (const auto& z : member(layer, "Zones", &nlohmann::json::is_array, "an array")) {
            SamplerZone zone = common;
            zone.minKey = keyOf(z, "min key");
            zone.maxKey = keyOf(z, "max key");
            zone.rootKey = keyOf(z, "root key");
            const auto number = member(z, "waveform", &nlohmann::json::is_number_integer, "an integer").get<std::int64_t>();
            auto found = byNumber.find(number);
            if (found == byNumber.end()) badPreset("waveform " + std::to_string(number) + " has no file reference");
            zone.sample = found->second;
            auto loop = z.find("loop enabled");
            zone.loop = loop != z.end() && loop->is_boolean() && loop->get<bool>();
            // Tuning adds up in semitones: coarse 1 and fine 50 give 1.5.
            zone.transpose = numberOr(z, "coarse tune", 0) + numberOr(z, "fine tune", 0) / 100;
            // Decibels become a linear factor: -20 dB gives 0.1, and an absent gain gives 1.
            zone.gain = static_cast<float>(std::pow(10.0, numberOr(z, "gain", 0) / 20));
            balance(numberOr(z, "pan", 0) / 100, zone.left, zone.right);
            instrument->zones.push_back(zone);
        }
    }
    return instrument;
}
}  // namespace

// The audio unit behind the node. Control methods touch the published instrument, the atomics and
// the mutex-guarded preset; the voice, bend and pedal arrays are plain data, so changing them from
// another method requires that no render is running.
class AVAudioUnitSampler::Unit : public AUAudioUnit {
public:
    Unit() : AUAudioUnit(kSamplerDescription) {
        outputs_ = std::make_shared<AUAudioUnitBusArray>(
            this, AUAudioUnitBusType::Output,
            std::vector<std::shared_ptr<AUAudioUnitBus>>{AUAudioUnitBus::create(AVAudioFormat::standard(44100, 2))});
    }

    std::shared_ptr<AUAudioUnitBusArray> outputBusses() override { return outputs_; }

    // Fixes the channel count and rate that rendering uses until the next allocation. Voices are
    // dropped because their steps were computed for the earlier rate, and rate_ must be set before
    // the SoundFont is compared with it.
    void allocateRenderResources() override {
        const auto& format = (*outputs_)[0]->format();
        channels_ = std::max<std::uint32_t>(1, format->channelCount());
        rate_ = format->sampleRate();
        memory_ = AudioBufferListCreate(channels_, maximumFramesToRender() * sizeof(float));
        for (auto& v : voices_) v.zone = nullptr;
        rebuildSoundFontForRate();
        AUAudioUnit::allocateRenderResources();
    }

    // Reads the bus rather than rate_, which doesn't follow a format change until resources are
    // allocated.
    double outputRate() { return (*outputs_)[0]->format()->sampleRate(); }

    // Just raises a flag; the voices are cleared by the render itself, so the two never write them
    // at once.
    void reset() override { resetRequested_.store(true); }

    // Throws as `readPreset` does, changing nothing.
    void loadPresetDictionary(const nlohmann::json& preset, const std::string& folder) {
        // Parsing comes first and may throw, which leaves both the playing instrument and the
        // remembered preset untouched.
        instrument.publish(readPreset(preset, folder));
        std::lock_guard<std::mutex> lock(presetMutex_);
        preset_ = preset;
    }
    void forgetPreset() {
        std::lock_guard<std::mutex> lock(presetMutex_);
        preset_.reset();
    }
    std::optional<AUAudioUnitState> fullState() override {
        {
            // The lock guards the remembered dictionary alone and is dropped before the base class
            // is asked. Rendering doesn't take it.
            std::lock_guard<std::mutex> lock(presetMutex_);
            if (preset_) return preset_;
        }
        return AUAudioUnit::fullState();
    }
    void setFullState(const std::optional<AUAudioUnitState>& state) override {
        if (state) loadPresetDictionary(*state, "");
    }

    AUInternalRenderBlock internalRenderBlock() override {
        // The block captures this, so the unit must outlive it.
        return [this](AudioUnitRenderActionFlags*, const AudioTimeStamp* ts, AUAudioFrameCount frames, NSInteger,
                      AudioBufferList* out, const AURenderEvent* events, const AURenderPullInputBlock&) {
            return render(ts, frames, out, events);
        };
    }

    AVAudioRenderHandoff<SamplerInstrument> instrument;
    std::atomic<float> masterGain{0}, stereoPan{0}, globalTuning{0};

private:
    // One sounding note. Position counts sample frames with a fraction, envelope is a level from 0
    // to 1, and held marks a note whose note-off came while the pedal was down.
    struct Voice {
        const SamplerZone* zone = nullptr;  // null: free
        std::uint8_t note = 0, channel = 0;
        double position = 0, step = 1;
        float gain = 0, envelope = 1, attackStep = 0, releaseStep = 0;
        bool releasing = false, held = false;
        std::uint64_t started = 0;
    };

    AUAudioUnitStatus render(const AudioTimeStamp* ts, AUAudioFrameCount frames, AudioBufferList* out,
                             const AURenderEvent* events) {
        for (UInt32 c = 0; c < out->mNumberBuffers; ++c) {
            // A caller that passes no buffer gets the unit's own memory. Buffers are cleared first
            // because voices add into them.
            if (!out->mBuffers[c].mData) out->mBuffers[c].mData = AudioBufferListChannel(memory_.get(), c % channels_);
            out->mBuffers[c].mDataByteSize = frames * sizeof(float);
            std::memset(out->mBuffers[c].mData, 0, frames * sizeof(float));
        }
        // The instrument and the zones inside it may be used between begin and the matching end;
        // the final gain pass needs neither and runs afterwards.
        const SamplerInstrument* current = instrument.begin();
        if (takePending(resetRequested_, false, std::memory_order_seq_cst)) {
            for (auto& b : bend_) b = 1;
            for (auto& s : sustain_) s = false;
            for (auto& v : voices_) v.zone = nullptr;
            if (current && current->soundFont) current->soundFont->reset();
        }
        // Voices point into the zones of the instrument they started on, so they are dropped as
        // soon as another one arrives, before anything follows those pointers.
        if (current != playing_) {
            for (auto& v : voices_) v.zone = nullptr;
            playing_ = current;
        }
        AVAudioUnitSamplerSoundFont* font = current ? current->soundFont.get() : nullptr;
        if (font) font->setTuning(globalTuning.load());
        tuning_ = std::exp2(globalTuning.load() / 1200.0);
        const auto now = static_cast<std::int64_t>(ts->mSampleTime);
        AUAudioFrameCount done = 0;
        // Each pass renders up to an event and then applies it; the pass with no event renders the
        // tail and leaves the loop. With 512 frames and events at 100 and 300, the slices are 0 to
        // 100, 100 to 300 and 300 to 512.
        for (const AURenderEvent* e = events;; e = e->head.next) {
            AUAudioFrameCount until = frames;
            if (e) {
                // Late events land on frame 0 and events past the cycle on its end. Taking the
                // maximum with done stops an out-of-order event from making the unsigned slice
                // length wrap.
                const std::int64_t offset = std::clamp<std::int64_t>(e->head.eventSampleTime - now, 0, frames);
                until = std::max(done, static_cast<AUAudioFrameCount>(offset));
            }
            if (font) renderSoundFont(*font, out, done, until - done);
            else renderVoices(out, done, until - done);
            done = until;
            if (!e) break;
            if (e->head.eventType != AURenderEventType::MIDI || e->MIDI.length < 2) continue;
            if (font) font->midi(e->MIDI.data[0], e->MIDI.data[1], e->MIDI.length >= 3 ? e->MIDI.data[2] : 0);
            else handle(e->MIDI);
        }
        instrument.end();
        applyMasterGainAndPan(out, frames);
        return noErr;
    }

    void applyMasterGainAndPan(AudioBufferList* out, AUAudioFrameCount frames) {
        const auto gain = static_cast<float>(std::pow(10.0, masterGain.load() / 20.0));
        float left = 1, right = 1;
        if (out->mNumberBuffers == 2) balance(stereoPan.load() / 100.0, left, right);
        for (UInt32 c = 0; c < out->mNumberBuffers; ++c) {
            const float g = gain * (c == 0 ? left : c == 1 ? right : 1.0f);
            // At 0 dB and centre pan the factor is exactly 1 and the pass over the samples is
            // skipped.
            if (g == 1.0f) continue;
            auto* data = static_cast<float*>(out->mBuffers[c].mData);
            for (AUAudioFrameCount i = 0; i < frames; ++i) data[i] *= g;
        }
    }

    // Handles a note-off for a voice that must still have a zone. With the pedal down the voice is
    // marked and keeps sounding until handle() sees the pedal rise.
    void release(Voice& v) {
        if (v.zone->ignoresNoteOff) return;
        if (sustain_[v.channel]) v.held = true;
        else v.releasing = true;
    }

    void handle(const AUMIDIEvent& event) {
        const std::uint8_t kind = event.data[0] & 0xF0, channel = event.data[0] & 0x0F;
        const std::uint8_t d1 = event.data[1], d2 = event.length >= 3 ? event.data[2] : 0;
        // A note-on with velocity 0 is a note-off by MIDI convention and falls to the next branch.
        if (kind == 0x90 && d2 > 0) {
            noteOn(d1, d2, channel);
        } else if (kind == 0x80 || kind == 0x90) {
            for (auto& v : voices_)
                if (v.zone && v.note == d1 && v.channel == channel) release(v);
        } else if (kind == 0xE0) {
            // Two seven-bit halves form a value from 0 to 16383. Data bytes 0 and 64 make 8192, so
            // the amount is 0 and the factor 1; 0 and 0 give -2 semitones, a factor of about
            // 0.891.
            const double amount = ((d2 & 0x7F) << 7 | (d1 & 0x7F)) - 8192;
            bend_[channel] = std::exp2(amount / 8192.0 * 2.0 / 12.0);
        } else if (kind == 0xB0 && d1 == 64) {
            sustain_[channel] = d2 >= 64;
            if (!sustain_[channel])
                for (auto& v : voices_)
                    if (v.zone && v.held && v.channel == channel) v.releasing = true;
        } else if (kind == 0xB0 && (d1 == 120 || d1 == 123)) {
            // These set the state directly instead of calling release(), so neither the pedal nor
            // a zone that ignores note-off keeps a voice going.
            for (auto& v : voices_) {
                if (d1 == 120) v.zone = nullptr;
                v.releasing = true;
            }
        }
    }

    // Returns the first idle voice or, when all are busy, the one with the lowest start number.
    // The caller overwrites it, which cuts the old note off.
    Voice& freeVoice() {
        Voice* voice = &voices_[0];
        for (auto& v : voices_) {
            if (!v.zone) return v;
            if (v.started < voice->started) voice = &v;
        }
        return *voice;
    }

    void start(const SamplerZone& zone, std::uint8_t note, std::uint8_t velocity, std::uint8_t channel) {
        // Refusing an empty sample also protects the mixer: wrapping a looped position by a length
        // of zero would never end.
        if (!zone.sample || zone.sample->frames == 0) return;
        Voice& v = freeVoice();
        v = Voice{};
        v.zone = &zone;
        v.note = note;
        v.channel = channel;
        // The step is sample frames per output frame. Note 72 on root 60 with a 44100 Hz file and
        // 48000 Hz output gives 2 × 0.91875 = 1.8375.
        v.step = std::exp2((note - zone.rootKey + zone.transpose) / 12.0) * zone.sample->sampleRate / rate_;
        v.gain = velocity / 127.0f * zone.gain;
        v.attackStep = zone.attack > 0 ? static_cast<float>(1.0 / (zone.attack * rate_)) : 0;
        v.envelope = zone.attack > 0 ? 0.0f : 1.0f;
        // Linear fade per output frame: 0.01 s at 44100 Hz takes 441 frames from full level, and
        // fewer from a lower one.
        v.releaseStep = static_cast<float>(1.0 / (zone.release * rate_));
        v.started = ++startCount_;
    }

    void noteOn(std::uint8_t note, std::uint8_t velocity, std::uint8_t channel) {
        if (!playing_) return;
        if (playing_->byNearestRoot) {
            const SamplerZone* best = nullptr;
            for (const auto& z : playing_->zones)
                if (!best || std::abs(note - z.rootKey) < std::abs(note - best->rootKey)) best = &z;
            if (best) start(*best, note, velocity, channel);
            return;
        }
        for (const auto& z : playing_->zones)
            if (note >= z.minKey && note <= z.maxKey) start(z, note, velocity, channel);
    }

    static void renderSoundFont(AVAudioUnitSamplerSoundFont& font, AudioBufferList* out, AUAudioFrameCount offset,
                                AUAudioFrameCount count) {
        if (out->mNumberBuffers == 0) return;
        auto* left = static_cast<float*>(out->mBuffers[0].mData) + offset;
        // With a single output buffer both pointers name it.
        auto* right = out->mNumberBuffers > 1 ? static_cast<float*>(out->mBuffers[1].mData) + offset : left;
        font.render(left, right, count);
    }

    // A bank loaded before the output's rate was settled is loaded again at that rate; the render
    // thread is stopped while resources are allocated.
    void rebuildSoundFontForRate() {
        // Runs inside begin and end like a render would, and publishes the replacement after end,
        // since publishing may wait for a reader to finish.
        const SamplerInstrument* current = instrument.begin();
        std::unique_ptr<AVAudioUnitSamplerSoundFont> font;
        try {
            if (current && current->soundFont && current->soundFont->sampleRate() != rate_)
                font = current->soundFont->atRate(rate_);
        } catch (const NSError&) {
            // The file went away: the bank keeps playing at its old rate.
        }
        instrument.end();
        if (font) playSoundFont(std::move(font));
    }

public:
    void playSoundFont(std::unique_ptr<AVAudioUnitSamplerSoundFont> font) {
        auto loaded = std::make_unique<SamplerInstrument>();
        loaded->soundFont = std::move(font);
        instrument.publish(std::move(loaded));
    }

private:

    // Adds the voices into one slice of the output. Bend is read once per slice, which is enough
    // because events fall between slices, so a bend takes effect at its own frame.
    void renderVoices(AudioBufferList* out, AUAudioFrameCount offset, AUAudioFrameCount count) {
        if (count == 0) return;
        for (auto& v : voices_) {
            if (!v.zone) continue;
            const auto& zone = *v.zone;
            const auto& sample = *zone.sample;
            const std::size_t sources = sample.channels.size();
            const double step = v.step * bend_[v.channel] * tuning_;
            for (AUAudioFrameCount i = 0; i < count; ++i) {
                // Subtracting the length keeps the fraction, so the pitch stays true across the
                // seam: 100.3 in a 100-frame sample becomes 0.3.
                if (zone.loop)
                    while (v.position >= static_cast<double>(sample.frames)) v.position -= static_cast<double>(sample.frames);
                const auto index = static_cast<std::int64_t>(v.position);
                // A finished voice is freed before it is read, so index stays below frames and
                // index + 1 reaches at most the extra zero.
                if (index >= sample.frames || (v.releasing && v.envelope <= 0)) {
                    v.zone = nullptr;
                    break;
                }
                const auto frac = static_cast<float>(v.position - static_cast<double>(index));
                // On the last frame of a loop the next value is the first frame, not the trailing
                // zero, which would dip at each turn.
                const bool wraps = zone.loop && index + 1 == sample.frames;
                const float g = v.gain * v.envelope;
                for (UInt32 c = 0; c < out->mNumberBuffers; ++c) {
                    const std::size_t source = sources == 1 ? 0 : c;
                    if (source >= sources) continue;
                    const float* s = sample.channels[source].data();
                    const float next = wraps ? s[0] : s[index + 1];
                    const float side = c == 0 ? zone.left : c == 1 && out->mNumberBuffers == 2 ? zone.right : 1.0f;
                    // Linear interpolation: between 0.2 and 0.6 at fraction 0.25 the value is 0.3,
                    // then scaled by level and balance.
                    static_cast<float*>(out->mBuffers[c].mData)[offset + i] += (s[index] + (next - s[index]) * frac) * g * side;
                }
                v.position += step;
                // Release takes over from attack at whatever level was reached, so a short note
                // fades without first jumping to full.
                if (v.releasing) v.envelope -= v.releaseStep;
                else if (v.envelope < 1) v.envelope = std::min(1.0f, v.envelope + v.attackStep);
            }
        }
    }

    std::shared_ptr<AUAudioUnitBusArray> outputs_;
    std::mutex presetMutex_;
    std::optional<nlohmann::json> preset_;
    AudioBufferListPtr memory_;
    std::uint32_t channels_ = 2;
    double rate_ = 44100;
    double tuning_ = 1;
    std::atomic<bool> resetRequested_{false};
    // Borrowed from the handoff and refreshed in each render before an event can start a note.
    const SamplerInstrument* playing_ = nullptr;
    Voice voices_[kVoices];
    double bend_[kChannels] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    bool sustain_[kChannels] = {};
    std::uint64_t startCount_ = 0;
};

// The base class holds the shared unit; unit_ is a plain, typed pointer to the same object and
// frees nothing.
AVAudioUnitSampler::AVAudioUnitSampler()
    : AVAudioUnitMIDIInstrument(std::make_shared<Unit>()), unit_(static_cast<Unit*>(auAudioUnit().get())) {}

// The files are all decoded before publishing, so one failure leaves the old instrument playing.
// The preset is forgotten afterwards, and fullState then falls back to the base class's state.
void AVAudioUnitSampler::loadAudioFiles(const std::vector<URL>& urls) {
    auto loaded = std::make_unique<SamplerInstrument>();
    int rootKey = kFirstRootKey;
    for (const auto& url : urls) {
        loaded->samples.push_back(std::make_unique<SamplerSample>(readSample(url)));
        SamplerZone zone;
        zone.sample = loaded->samples.back().get();
        zone.rootKey = rootKey++;
        loaded->zones.push_back(zone);
    }
    unit_->instrument.publish(std::move(loaded));
    unit_->forgetPreset();
}

void AVAudioUnitSampler::loadPreset(const nlohmann::json& preset) { unit_->loadPresetDictionary(preset, ""); }

void AVAudioUnitSampler::loadSoundBankInstrument(const URL& url, std::uint8_t program, std::uint8_t bankMSB,
                                                 std::uint8_t bankLSB) {
    unit_->playSoundFont(AVAudioUnitSamplerSoundFont::load(url.path(), program, bankMSB, bankLSB, unit_->outputRate()));
}

void AVAudioUnitSampler::loadInstrument(const URL& url) {
    const std::string bytes = FileManager::defaultManager().contentsOfFile(url.path());
    // The bytes decide the format, not the file name: a bank is tried first, then text whose first
    // character after white space is '<'. An empty or blank file is refused here.
    if (AVAudioUnitSamplerSoundFont::isSoundFont(bytes))
        return unit_->playSoundFont(AVAudioUnitSamplerSoundFont::load(url.path(), -1, 0, 0, unit_->outputRate()));
    const auto start = bytes.find_first_not_of(" \t\r\n");
    if (start == std::string::npos || bytes[start] != '<')
        throw NSError(NSOSStatusErrorDomain, kAudioUnitErr_InvalidFile,
                      {{NSLocalizedFailureReasonErrorKey, std::string("not a sampler preset")}});
    // Passing the file's folder lets relative sample paths in the preset resolve beside it.
    unit_->loadPresetDictionary(PropertyListSerialization::propertyListWithData(bytes),
                                url.deletingLastPathComponent().path());
}

void AVAudioUnitSampler::reset() { unit_->reset(); }

float AVAudioUnitSampler::masterGain() const { return unit_->masterGain.load(); }
// Values are stored as given and read afresh by each render; an out-of-range pan is clamped later,
// in balance().
void AVAudioUnitSampler::setMasterGain(float decibels) { unit_->masterGain.store(decibels); }
float AVAudioUnitSampler::stereoPan() const { return unit_->stereoPan.load(); }
void AVAudioUnitSampler::setStereoPan(float pan) { unit_->stereoPan.store(pan); }
float AVAudioUnitSampler::globalTuning() const { return unit_->globalTuning.load(); }
void AVAudioUnitSampler::setGlobalTuning(float cents) { unit_->globalTuning.store(cents); }
