#include "brindle/samplers/sampler/BRSamplerDSP.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "brindle/internals/BRLog.hpp"
#include "brindle/samplers/core/MappedSample.hpp"
#include "brindle/samplers/core/MappedSampleSet.hpp"
#include "brindle/samplers/BRVoiceKernelValues.hpp"
#include "brindle/samplers/sampler/BRWavPackDecoder.hpp"

namespace {

using P = BRSamplerParameter;
constexpr auto relaxed = std::memory_order_relaxed;

constexpr AUParameterAddress addr(P p) { return static_cast<AUParameterAddress>(p); }

// The ramped addresses in the order the ramps are read at each chunk: 0…8, 26, 9.
constexpr AUParameterAddress rampedAddresses[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 26, 9};
constexpr float rampInitialValues[] = {1.0f, 0, 0, 5.0f, 0, 5.0f, 4.0f, 20.0f, 1.0f, 1.0f, 0};

bool isSwitch(AUParameterAddress a) {
    switch (static_cast<P>(a)) {
        case P::filterEnable: case P::restartVoiceLFO: case P::loopThruRelease: case P::monophonic:
        case P::legato: case P::isOSC: case P::isVintageFilterADSR: case P::isJunoFilter: case P::isGlideOn:
            return true;
        default:
            return false;
    }
}

bool isWhole(AUParameterAddress a) {
    return a == addr(P::oscWidth) || a == addr(P::userCutoff) || a == addr(P::keyATuning);
}

std::uint32_t toUInt32(float v) { return BRTruncatedUInt32(v); }

}  // namespace

BRSamplerDSP::BRSamplerDSP() {
    for (int i = 0; i < rampCount; ++i) ramps_[i].setUp(rampInitialValues[i], 0);
    for (auto& s : shadow_) s.store(0, relaxed);
    for (int i = 0; i < rampCount; ++i) shadow_[rampedAddresses[i]].store(rampInitialValues[i], relaxed);
    shadow_[addr(P::filterResonance)].store(0, relaxed);
    const BRCoreSampler& s = sampler;
    shadow_[addr(P::sustainLevel)].store(1, relaxed);
    shadow_[addr(P::filterSustainLevel)].store(1, relaxed);
    shadow_[addr(P::filterEnable)].store(s.filterEnable, relaxed);
    shadow_[addr(P::restartVoiceLFO)].store(s.restartVoiceLFO, relaxed);
    shadow_[addr(P::loopThruRelease)].store(s.loopThruRelease, relaxed);
    shadow_[addr(P::monophonic)].store(s.isMonophonic, relaxed);
    shadow_[addr(P::legato)].store(s.isLegato, relaxed);
    shadow_[addr(P::isOSC)].store(s.isOSC, relaxed);
    shadow_[addr(P::oscWidth)].store(static_cast<float>(s.oscWidth), relaxed);
    shadow_[addr(P::isVintageFilterADSR)].store(s.isVintageFilterADSR, relaxed);
    shadow_[addr(P::isJunoFilter)].store(s.isJunoFilter, relaxed);
    shadow_[addr(P::isGlideOn)].store(s.isGlideOn, relaxed);
    shadow_[addr(P::userCutoff)].store(static_cast<float>(s.userCutoff), relaxed);
    shadow_[addr(P::keyATuning)].store(static_cast<float>(s.keyATuning), relaxed);
    shadow_[addr(P::keyTracking)].store(s.keyTrackingFraction, relaxed);
    shadow_[addr(P::filterEnvelopeVelocityScaling)].store(s.filterEnvelopeVelocityScaling, relaxed);
    keyFrequencies_ = sampler.keyFrequencies();
}

BRSamplerDSP::~BRSamplerDSP() {
    freeRetiredSets();
    delete pending_.exchange(nullptr);
}

void BRSamplerDSP::init(std::int32_t channels, double rate) {
    BRDSPBase::init(channels, rate);
    sampler.init(rate);
    setRampLength(shadow_[addr(P::rampDuration)].load(relaxed));
}

void BRSamplerDSP::deinit() { sampler.deinit(); }

BRParameterRampBase* BRSamplerDSP::rampFor(AUParameterAddress a) {
    for (int i = 0; i < rampCount; ++i)
        if (rampedAddresses[i] == a) return &ramps_[i];
    return nullptr;
}

void BRSamplerDSP::setRampLength(double seconds) {
    const std::int64_t length = BRRampLengthInSamples(seconds, sampleRate);
    rampLength_.store(length, relaxed);
    for (auto& r : ramps_) r.durationInSamples.store(length, relaxed);
}

void BRSamplerDSP::setParameter(AUParameterAddress a, float value, bool immediate) {
    if (a >= parameterCount) return;
    if (a == addr(P::rampDuration)) {
        shadow_[a].store(value, relaxed);
        setRampLength(value);
        return;
    }
    if (BRParameterRampBase* ramp = rampFor(a)) {
        shadow_[a].store(value, relaxed);
        ramp->setTarget(a == addr(P::filterResonance) ? BRDampingFromDecibels(value) : value, immediate);
        return;
    }
    float stored = value;
    if (isSwitch(a)) stored = value > 0.5f ? 1.0f : 0.0f;
    else if (isWhole(a)) stored = static_cast<float>(toUInt32(value));
    shadow_[a].store(stored, relaxed);
    Command c;
    c.kind = Command::parameter;
    c.number = static_cast<std::uint32_t>(a);
    c.value = value;
    send(c);
}

float BRSamplerDSP::getParameter(AUParameterAddress a) {
    if (a >= parameterCount) return 0.0f;
    if (a == addr(P::rampDuration)) return BRRampLengthInSeconds(rampLength_.load(relaxed), sampleRate);
    return shadow_[a].load(relaxed);
}

void BRSamplerDSP::startRamp(AUParameterAddress a, float value, std::uint32_t duration) {
    if (a == addr(P::rampDuration) || a >= parameterCount) return;
    if (rampFor(a)) {
        setParameter(a, value, duration == 0);
    } else {
        // The render thread applies the setting itself, in place.
        float stored = value;
        if (isSwitch(a)) stored = value > 0.5f ? 1.0f : 0.0f;
        else if (isWhole(a)) stored = static_cast<float>(toUInt32(value));
        shadow_[a].store(stored, relaxed);
        applyParameter(a, value);
    }
}

void BRSamplerDSP::applyParameter(AUParameterAddress a, float v) {
    BRCoreSampler& s = sampler;
    switch (static_cast<P>(a)) {
        case P::attackDuration: s.setADSRAttackDurationSeconds(v); break;
        case P::holdDuration: s.setADSRHoldDurationSeconds(v); break;
        case P::decayDuration: s.setADSRDecayDurationSeconds(v); break;
        case P::sustainLevel: s.setADSRSustainFraction(v); break;
        case P::releaseHoldDuration: s.setADSRReleaseHoldDurationSeconds(v); break;
        case P::releaseDuration: s.setADSRReleaseDurationSeconds(v); break;
        case P::filterAttackDuration: s.setFilterAttackDurationSeconds(v); break;
        case P::filterDecayDuration: s.setFilterDecayDurationSeconds(v); break;
        case P::filterSustainLevel: s.setFilterSustainFraction(v); break;
        case P::filterReleaseDuration: s.setFilterReleaseDurationSeconds(v); break;
        case P::filterEnable: s.filterEnable = v > 0.5f; break;
        case P::restartVoiceLFO: s.restartVoiceLFO = v > 0.5f; break;
        case P::pitchAttackDuration: s.setPitchAttackDurationSeconds(v); break;
        case P::pitchDecayDuration: s.setPitchDecayDurationSeconds(v); break;
        case P::pitchSustainLevel: s.setPitchSustainFraction(v); break;
        case P::pitchReleaseDuration: s.setPitchReleaseDurationSeconds(v); break;
        case P::loopThruRelease: s.loopThruRelease = v > 0.5f; break;
        case P::monophonic: s.isMonophonic = v > 0.5f; break;
        case P::legato: s.isLegato = v > 0.5f; break;
        case P::isOSC: s.isOSC = v > 0.5f; break;
        case P::oscWidth: s.oscWidth = toUInt32(v); break;
        case P::isVintageFilterADSR: s.isVintageFilterADSR = v > 0.5f; break;
        case P::isJunoFilter: s.isJunoFilter = v > 0.5f; break;
        case P::isGlideOn: s.isGlideOn = v > 0.5f; break;
        case P::userCutoff: s.userCutoff = toUInt32(v); break;
        case P::keyATuning: s.keyATuning = toUInt32(v); break;
        case P::keyTracking: s.keyTrackingFraction = v; break;
        case P::filterEnvelopeVelocityScaling: s.filterEnvelopeVelocityScaling = v; break;
        default: break;
    }
}

void BRSamplerDSP::handleMIDIEvent(const AUMIDIEvent& e) {
    if (e.length != 3) return;
    takeUpControl();  // an event due at the cycle's start comes before its first segment
    const std::uint8_t status = e.data[0] & 0xF0;
    const std::uint8_t d1 = e.data[1], d2 = e.data[2];
    if (status == 0x90 && d1 < 128 && d2 < 128) {
        sampler.playNote(d1, d2, 0);  // velocity 0 releases the note
    } else if (status == 0x80 && d1 < 128) {
        sampler.stopNote(d1, false);
    } else if (status == 0xB0 && d1 == 123) {
        // All Notes Off releases what sounds; it must not mute the sampler until a reload.
        sampler.allNotesOff();
    }
}

void BRSamplerDSP::send(const Command& c) {
    if (!commands_.push(c)) {
        // The render thread has not run for a long while; the command is counted and dropped.
    }
}

void BRSamplerDSP::apply(const Command& c) {
    switch (c.kind) {
        case Command::play: sampler.playNote(c.number, c.velocity, c.adjustment); break;
        case Command::stop: sampler.stopNote(c.number, c.flag); break;
        case Command::pedal: sampler.sustainPedal(c.flag); break;
        case Command::mute: sampler.stopAllVoices(); break;
        case Command::unmute: sampler.restartVoices(); break;
        case Command::noteFrequency: sampler.setNoteFrequency(static_cast<int>(c.number), c.value); break;
        case Command::parameter: applyParameter(c.number, c.value); break;
        case Command::loopThruRelease: sampler.loopThruRelease = c.flag; break;
    }
}

void BRSamplerDSP::takeUpPendingSet() {
    MappedSampleSet* next = pending_.exchange(nullptr, std::memory_order_acq_rel);
    if (!next) return;
    std::unique_ptr<MappedSampleSet> old = sampler.exchangeSampleSet(std::unique_ptr<MappedSampleSet>(next));
    // Each loading call empties the queue before it hands over a set, so it never fills; were it
    // full, the old set would be left unfreed rather than freed on the render thread.
    retired_.push(old.get());
    old.release();
}

void BRSamplerDSP::takeUpControl() {
    // A set handed over before a note was queued must be in place when the note starts.
    takeUpPendingSet();
    Command c;
    for (std::size_t n = commands_.capacity(); n > 0 && commands_.pop(c); --n) apply(c);
}

void BRSamplerDSP::process(std::uint32_t frameCount, std::uint32_t bufferOffset) {
    takeUpControl();

    AudioBufferList* out = outBufferListPtr;
    if (!out || out->mNumberBuffers == 0 || !out->mBuffers[0].mData) return;
    float* left = AudioBufferListChannel(out, 0);
    float* right = out->mNumberBuffers > 1 ? AudioBufferListChannel(out, 1) : nullptr;
    float spare[chunkSize];  // takes the right side of a mono output

    for (std::uint32_t at = 0; at < frameCount; at += chunkSize) {
        const std::uint32_t frames = std::min<std::uint32_t>(chunkSize, frameCount - at);
        const std::int64_t t = now + bufferOffset + at;
        BRCoreSampler& s = sampler;
        s.masterVolume = ramps_[0].advance(t);
        s.pitchBend = ramps_[1].advance(t);
        s.vibratoDepth = ramps_[2].advance(t);
        s.vibratoFrequency = ramps_[3].advance(t);
        s.voiceVibratoDepth = ramps_[4].advance(t);
        s.voiceVibratoFrequency = ramps_[5].advance(t);
        s.filterCutoff = ramps_[6].advance(t);
        s.filterStrength = ramps_[7].advance(t);
        s.filterResonance = ramps_[8].advance(t);
        s.pitchADSRSemitones = ramps_[9].advance(t);
        s.glideRate = ramps_[10].advance(t);
        float* buffers[2] = {left + bufferOffset + at, right ? right + bufferOffset + at : spare};
        if (!right) std::fill(spare, spare + frames, 0.0f);
        s.render(2, frames, buffers);
    }
}

// Loading side.

void BRSamplerDSP::freeRetiredSets() {
    MappedSampleSet* old = nullptr;
    while (retired_.pop(old)) delete old;
}

void BRSamplerDSP::publish(std::unique_ptr<MappedSampleSet> set) {
    freeRetiredSets();
    // A set the render thread never took is superseded and freed here.
    delete pending_.exchange(set.release(), std::memory_order_acq_rel);
}

void BRSamplerDSP::loadSampleData(BRSampleDataDescriptor& d) {
    std::shared_ptr<MappedSample> sample = MappedSample::fromDescriptor(d);
    std::lock_guard<std::mutex> lock(loading_);
    freeRetiredSets();
    staged_.push_back(std::move(sample));
}

bool BRSamplerDSP::loadCompressedFile(const BRSampleFileDescriptor& d, std::string& error) {
    BRWavPackSamples decoded;
    if (!BRDecodeWavPackFile(d.path, decoded, error)) return false;
    BRSampleDataDescriptor data{};
    data.sampleDescriptor = d.sampleDescriptor;
    data.sampleRate = decoded.sampleRate;
    data.channelCount = decoded.channelCount;
    data.sampleCount = decoded.sampleCount;
    data.isInterleaved = decoded.channelCount > 1;
    data.data = decoded.data.data();
    loadSampleData(data);
    return true;
}

void BRSamplerDSP::unloadAllSamples() {
    std::lock_guard<std::mutex> lock(loading_);
    staged_.clear();
    publish(std::make_unique<MappedSampleSet>());
}

void BRSamplerDSP::setNoteFrequency(int noteNumber, float frequency) {
    if (noteNumber < 0 || noteNumber > 127) return;
    {
        std::lock_guard<std::mutex> lock(loading_);
        keyFrequencies_[noteNumber] = frequency;
    }
    Command c;
    c.kind = Command::noteFrequency;
    c.number = static_cast<std::uint32_t>(noteNumber);
    c.value = frequency;
    send(c);
}

void BRSamplerDSP::buildSimpleKeyMap() {
    std::lock_guard<std::mutex> lock(loading_);
    auto set = std::make_unique<MappedSampleSet>();
    set->samples = staged_;
    set->buildSimpleKeyMap(keyFrequencies_);
    publish(std::move(set));
}

void BRSamplerDSP::buildKeyMap() {
    std::lock_guard<std::mutex> lock(loading_);
    auto set = std::make_unique<MappedSampleSet>();
    set->samples = staged_;
    set->buildKeyMap(keyFrequencies_);
    publish(std::move(set));
}

void BRSamplerDSP::setLoopThruRelease(bool thruRelease) {
    shadow_[addr(P::loopThruRelease)].store(thruRelease ? 1.0f : 0.0f, relaxed);
    Command c;
    c.kind = Command::loopThruRelease;
    c.flag = thruRelease;
    send(c);
}

void BRSamplerDSP::playNote(unsigned noteNumber, unsigned velocity, double adjustment) {
    Command c;
    c.kind = Command::play;
    c.number = noteNumber;
    c.velocity = velocity;
    c.adjustment = adjustment;
    send(c);
}

void BRSamplerDSP::stopNote(unsigned noteNumber, bool immediate) {
    Command c;
    c.kind = Command::stop;
    c.number = noteNumber;
    c.flag = immediate;
    send(c);
}

void BRSamplerDSP::stopAllVoices() {
    Command c;
    c.kind = Command::mute;
    send(c);
}

void BRSamplerDSP::restartVoices() {
    Command c;
    c.kind = Command::unmute;
    send(c);
}

void BRSamplerDSP::sustainPedal(bool down) {
    Command c;
    c.kind = Command::pedal;
    c.flag = down;
    send(c);
}

// The C interface.

namespace {
BRSamplerDSP* kernel(void* dsp) { return static_cast<BRSamplerDSP*>(dsp); }
}  // namespace

extern "C" {

void* createBRSamplerDSP(int, double) { return new BRSamplerDSP(); }

void doBRSamplerLoadData(void* dsp, BRSampleDataDescriptor* d) {
    if (dsp && d) kernel(dsp)->loadSampleData(*d);
}

void doBRSamplerLoadCompressedFile(void* dsp, BRSampleFileDescriptor* d) {
    if (!dsp || !d) return;
    std::string error;
    if (!kernel(dsp)->loadCompressedFile(*d, error))
        BRLog("Wavpack error loading " + std::string(d->path ? d->path : "nil") + ": " + error,
              BRLogHandle::fileHandling(), OSLogType::error);
}

void doBRSamplerUnloadAllSamples(void* dsp) {
    if (dsp) kernel(dsp)->unloadAllSamples();
}
void doBRSamplerSetNoteFrequency(void* dsp, int noteNumber, float noteFrequency) {
    if (dsp) kernel(dsp)->setNoteFrequency(noteNumber, noteFrequency);
}
void doBRSamplerBuildSimpleKeyMap(void* dsp) {
    if (dsp) kernel(dsp)->buildSimpleKeyMap();
}
void doBRSamplerBuildKeyMap(void* dsp) {
    if (dsp) kernel(dsp)->buildKeyMap();
}
void doBRSamplerSetLoopThruRelease(void* dsp, bool value) {
    if (dsp) kernel(dsp)->setLoopThruRelease(value);
}
void doBRSamplerPlayNote(void* dsp, std::uint32_t noteNumber, std::uint32_t velocity, double adjustment) {
    if (dsp) kernel(dsp)->playNote(noteNumber, velocity, adjustment);
}
void doBRSamplerStopNote(void* dsp, std::uint32_t noteNumber, bool immediate) {
    if (dsp) kernel(dsp)->stopNote(noteNumber, immediate);
}
void doBRSamplerStopAllVoices(void* dsp) {
    if (dsp) kernel(dsp)->stopAllVoices();
}
void doBRSamplerRestartVoices(void* dsp) {
    if (dsp) kernel(dsp)->restartVoices();
}
void doBRSamplerSustainPedal(void* dsp, bool pedalDown) {
    if (dsp) kernel(dsp)->sustainPedal(pedalDown);
}

}  // extern "C"
