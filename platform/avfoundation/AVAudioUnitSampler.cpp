#include "platform/avfoundation/AVAudioUnitSampler.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/audiotoolbox/AudioComponent.hpp"
#include "platform/avfoundation/AVAudioFile.hpp"
#include "platform/avfoundation/AVAudioRenderHandoff.hpp"

namespace {
constexpr AudioComponentDescription kSamplerDescription{kAudioUnitType_MusicDevice, 0x73616D70 /*samp*/,
                                                        0x6170706C /*appl*/, 0, 0};
constexpr int kVoices = 32;
constexpr int kFirstRootKey = 60;
constexpr double kReleaseSeconds = 0.01;

struct SamplerZone {
    int rootKey = kFirstRootKey;
    double sampleRate = 44100;
    std::int64_t frames = 0;
    // Each channel holds one zero past the last frame, for interpolation.
    std::vector<std::vector<float>> channels;
};

struct SamplerInstrument {
    std::vector<SamplerZone> zones;

    const SamplerZone* zoneFor(int note) const {
        const SamplerZone* best = nullptr;
        for (const auto& z : zones)
            if (!best || std::abs(note - z.rootKey) < std::abs(note - best->rootKey)) best = &z;
        return best;
    }
};

SamplerZone readZone(const URL& url, int rootKey) {
    AVAudioFile file(url);
    SamplerZone zone;
    zone.rootKey = rootKey;
    zone.sampleRate = file.processingFormat()->sampleRate();
    zone.channels.assign(file.processingFormat()->channelCount(), {});
    if (file.length() > 0) {
        auto buffer = AVAudioFileReadToEnd(file);
        if (!buffer->floatChannelData()) throw NSError(NSOSStatusErrorDomain, kAudioFileUnsupportedDataFormatError);
        zone.frames = buffer->frameLength();
        for (std::size_t c = 0; c < zone.channels.size(); ++c) {
            const float* data = buffer->floatChannelData()[c];
            zone.channels[c].assign(data, data + zone.frames);
        }
    }
    for (auto& channel : zone.channels) channel.push_back(0.0f);
    return zone;
}
}  // namespace

class AVAudioUnitSampler::Unit : public AUAudioUnit {
public:
    Unit() : AUAudioUnit(kSamplerDescription) {
        outputs_ = std::make_shared<AUAudioUnitBusArray>(
            this, AUAudioUnitBusType::Output,
            std::vector<std::shared_ptr<AUAudioUnitBus>>{AUAudioUnitBus::create(AVAudioFormat::standard(44100, 2))});
    }

    std::shared_ptr<AUAudioUnitBusArray> outputBusses() override { return outputs_; }

    void allocateRenderResources() override {
        const auto& format = (*outputs_)[0]->format();
        channels_ = std::max<std::uint32_t>(1, format->channelCount());
        rate_ = format->sampleRate();
        memory_ = AudioBufferListCreate(channels_, maximumFramesToRender() * sizeof(float));
        for (auto& v : voices_) v.zone = nullptr;
        AUAudioUnit::allocateRenderResources();
    }

    void reset() override { resetRequested_.store(true); }

    AUInternalRenderBlock internalRenderBlock() override {
        return [this](AudioUnitRenderActionFlags*, const AudioTimeStamp* ts, AUAudioFrameCount frames, NSInteger,
                      AudioBufferList* out, const AURenderEvent* events, const AURenderPullInputBlock&) {
            return render(ts, frames, out, events);
        };
    }

    AVAudioRenderHandoff<SamplerInstrument> instrument;

private:
    struct Voice {
        const SamplerZone* zone = nullptr;  // null: free
        std::uint8_t note = 0, channel = 0;
        double position = 0, step = 1;
        float gain = 0, envelope = 1;
        bool releasing = false;
        std::uint64_t started = 0;
    };

    AUAudioUnitStatus render(const AudioTimeStamp* ts, AUAudioFrameCount frames, AudioBufferList* out,
                             const AURenderEvent* events) {
        for (UInt32 c = 0; c < out->mNumberBuffers; ++c) {
            if (!out->mBuffers[c].mData) out->mBuffers[c].mData = AudioBufferListChannel(memory_.get(), c % channels_);
            out->mBuffers[c].mDataByteSize = frames * sizeof(float);
            std::memset(out->mBuffers[c].mData, 0, frames * sizeof(float));
        }
        const SamplerInstrument* current = instrument.begin();
        if (current != playing_ || resetRequested_.exchange(false)) {
            for (auto& v : voices_) v.zone = nullptr;
            playing_ = current;
        }
        const auto now = static_cast<std::int64_t>(ts->mSampleTime);
        AUAudioFrameCount done = 0;
        for (const AURenderEvent* e = events;; e = e->head.next) {
            AUAudioFrameCount until = frames;
            if (e) {
                const std::int64_t offset = std::clamp<std::int64_t>(e->head.eventSampleTime - now, 0, frames);
                until = std::max(done, static_cast<AUAudioFrameCount>(offset));
            }
            renderVoices(out, done, until - done);
            done = until;
            if (!e) break;
            if (e->head.eventType == AURenderEventType::MIDI && e->MIDI.length >= 2) handle(e->MIDI);
        }
        instrument.end();
        return noErr;
    }

    void handle(const AUMIDIEvent& event) {
        const std::uint8_t kind = event.data[0] & 0xF0, channel = event.data[0] & 0x0F;
        const std::uint8_t d1 = event.data[1], d2 = event.length >= 3 ? event.data[2] : 0;
        if (kind == 0x90 && d2 > 0) {
            noteOn(d1, d2, channel);
        } else if (kind == 0x80 || kind == 0x90) {
            for (auto& v : voices_)
                if (v.zone && v.note == d1 && v.channel == channel) v.releasing = true;
        } else if (kind == 0xB0 && (d1 == 120 || d1 == 123)) {
            for (auto& v : voices_) {
                if (d1 == 120) v.zone = nullptr;
                v.releasing = true;
            }
        }
    }

    void noteOn(std::uint8_t note, std::uint8_t velocity, std::uint8_t channel) {
        const SamplerZone* zone = playing_ ? playing_->zoneFor(note) : nullptr;
        if (!zone || zone->frames == 0) return;
        Voice* voice = &voices_[0];
        for (auto& v : voices_) {
            if (!v.zone) {
                voice = &v;
                break;
            }
            if (v.started < voice->started) voice = &v;
        }
        *voice = Voice{zone,  note, channel, 0, std::exp2((note - zone->rootKey) / 12.0) * zone->sampleRate / rate_,
                       velocity / 127.0f, 1.0f, false, ++startCount_};
    }

    void renderVoices(AudioBufferList* out, AUAudioFrameCount offset, AUAudioFrameCount count) {
        if (count == 0) return;
        const auto releaseStep = static_cast<float>(1.0 / (kReleaseSeconds * rate_));
        for (auto& v : voices_) {
            if (!v.zone) continue;
            const auto& zone = *v.zone;
            const std::size_t sources = zone.channels.size();
            for (AUAudioFrameCount i = 0; i < count; ++i) {
                const auto index = static_cast<std::int64_t>(v.position);
                if (index >= zone.frames || (v.releasing && v.envelope <= 0)) {
                    v.zone = nullptr;
                    break;
                }
                const auto frac = static_cast<float>(v.position - static_cast<double>(index));
                const float g = v.gain * v.envelope;
                for (UInt32 c = 0; c < out->mNumberBuffers; ++c) {
                    const std::size_t source = sources == 1 ? 0 : c;
                    if (source >= sources) continue;
                    const float* s = zone.channels[source].data() + index;
                    static_cast<float*>(out->mBuffers[c].mData)[offset + i] += (s[0] + (s[1] - s[0]) * frac) * g;
                }
                v.position += v.step;
                if (v.releasing) v.envelope -= releaseStep;
            }
        }
    }

    std::shared_ptr<AUAudioUnitBusArray> outputs_;
    AudioBufferListPtr memory_;
    std::uint32_t channels_ = 2;
    double rate_ = 44100;
    std::atomic<bool> resetRequested_{false};
    const SamplerInstrument* playing_ = nullptr;
    Voice voices_[kVoices];
    std::uint64_t startCount_ = 0;
};

AVAudioUnitSampler::AVAudioUnitSampler()
    : AVAudioUnitMIDIInstrument(std::make_shared<Unit>()), unit_(static_cast<Unit*>(auAudioUnit().get())) {}

void AVAudioUnitSampler::loadAudioFiles(const std::vector<URL>& urls) {
    auto loaded = std::make_unique<SamplerInstrument>();
    int rootKey = kFirstRootKey;
    for (const auto& url : urls) loaded->zones.push_back(readZone(url, rootKey++));
    unit_->instrument.publish(std::move(loaded));
}

void AVAudioUnitSampler::reset() { unit_->reset(); }
