#include "brindle/samplers/synth/BRSynthDSP.hpp"

#include <algorithm>

#include "brindle/samplers/BRVoiceKernelValues.hpp"

namespace {

using P = BRSynthParameter;
constexpr auto relaxed = std::memory_order_relaxed;
constexpr AUParameterAddress addr(P p) { return static_cast<AUParameterAddress>(p); }
constexpr float rampInitialValues[] = {1.0f, 0, 0, 1000.0f, 0, 1.0f};

}  // namespace

BRSynthDSP::BRSynthDSP() {
    for (int i = 0; i < rampCount; ++i) ramps_[i].setUp(rampInitialValues[i], 0);
    for (auto& s : shadow_) s.store(0, relaxed);
    for (int i = 0; i < rampCount; ++i) shadow_[i].store(rampInitialValues[i], relaxed);
    shadow_[addr(P::filterResonance)].store(0, relaxed);
    shadow_[addr(P::sustainLevel)].store(1, relaxed);
    shadow_[addr(P::filterSustainLevel)].store(1, relaxed);
}

void BRSynthDSP::init(std::int32_t channels, double rate) {
    BRDSPBase::init(channels, rate);
    synth.init(rate);
    setRampLength(shadow_[addr(P::rampDuration)].load(relaxed));
}

void BRSynthDSP::deinit() { synth.deinit(); }

void BRSynthDSP::setRampLength(double seconds) {
    const std::int64_t length = BRRampLengthInSamples(seconds, sampleRate);
    rampLength_.store(length, relaxed);
    for (auto& r : ramps_) r.durationInSamples.store(length, relaxed);
}

void BRSynthDSP::setParameter(AUParameterAddress a, float value, bool immediate) {
    if (a >= parameterCount) return;
    shadow_[a].store(value, relaxed);
    if (a == addr(P::rampDuration)) {
        setRampLength(value);
    } else if (a < rampCount) {
        ramps_[a].setTarget(a == addr(P::filterResonance) ? BRDampingFromDecibels(value) : value, immediate);
    } else {
        Command c;
        c.kind = Command::parameter;
        c.number = static_cast<std::uint32_t>(a);
        c.value = value;
        commands_.push(c);
    }
}

float BRSynthDSP::getParameter(AUParameterAddress a) {
    if (a >= parameterCount) return 0.0f;
    if (a == addr(P::rampDuration)) return BRRampLengthInSeconds(rampLength_.load(relaxed), sampleRate);
    return shadow_[a].load(relaxed);
}

void BRSynthDSP::startRamp(AUParameterAddress a, float value, std::uint32_t duration) {
    if (a >= addr(P::rampDuration)) return;
    if (a < rampCount) {
        setParameter(a, value, duration == 0);
    } else {
        shadow_[a].store(value, relaxed);
        applyParameter(a, value);
    }
}

void BRSynthDSP::applyParameter(AUParameterAddress a, float v) {
    BRCoreSynth& s = synth;
    switch (static_cast<P>(a)) {
        case P::attackDuration: s.setAmpAttackDurationSeconds(v); break;
        case P::decayDuration: s.setAmpDecayDurationSeconds(v); break;
        case P::sustainLevel: s.setAmpSustainFraction(v); break;
        case P::releaseDuration: s.setAmpReleaseDurationSeconds(v); break;
        case P::filterAttackDuration: s.setFilterAttackDurationSeconds(v); break;
        case P::filterDecayDuration: s.setFilterDecayDurationSeconds(v); break;
        case P::filterSustainLevel: s.setFilterSustainFraction(v); break;
        case P::filterReleaseDuration: s.setFilterReleaseDurationSeconds(v); break;
        default: break;
    }
}

void BRSynthDSP::apply(const Command& c) {
    switch (c.kind) {
        case Command::play: synth.playNote(c.number, c.velocity, c.value); break;
        case Command::stop: synth.stopNote(c.number, c.flag); break;
        case Command::pedal: synth.sustainPedal(c.flag); break;
        case Command::parameter: applyParameter(c.number, c.value); break;
    }
}

void BRSynthDSP::process(std::uint32_t frameCount, std::uint32_t bufferOffset) {
    Command c;
    for (std::size_t n = commands_.capacity(); n > 0 && commands_.pop(c); --n) apply(c);

    AudioBufferList* out = outBufferListPtr;
    if (!out || out->mNumberBuffers == 0 || !out->mBuffers[0].mData) return;
    float* left = AudioBufferListChannel(out, 0);
    float* right = out->mNumberBuffers > 1 ? AudioBufferListChannel(out, 1) : nullptr;
    float spare[chunkSize];  // takes the right side of a mono output

    for (std::uint32_t at = 0; at < frameCount; at += chunkSize) {
        const std::uint32_t frames = std::min<std::uint32_t>(chunkSize, frameCount - at);
        const std::int64_t t = now + bufferOffset + at;
        synth.masterVolume = ramps_[0].advance(t);
        synth.pitchBend = ramps_[1].advance(t);
        synth.vibratoDepth = ramps_[2].advance(t);
        synth.filterCutoff = ramps_[3].advance(t);
        synth.filterStrength = ramps_[4].advance(t);
        synth.filterResonance = ramps_[5].advance(t);
        float* buffers[2] = {left + bufferOffset + at, right ? right + bufferOffset + at : spare};
        if (!right) std::fill(spare, spare + frames, 0.0f);
        synth.render(2, frames, buffers);
    }
}

void BRSynthDSP::playNote(unsigned noteNumber, unsigned velocity, float frequency) {
    Command c;
    c.kind = Command::play;
    c.number = noteNumber;
    c.velocity = velocity;
    c.value = frequency;
    commands_.push(c);
}

void BRSynthDSP::stopNote(unsigned noteNumber, bool immediate) {
    Command c;
    c.kind = Command::stop;
    c.number = noteNumber;
    c.flag = immediate;
    commands_.push(c);
}

void BRSynthDSP::sustainPedal(bool down) {
    Command c;
    c.kind = Command::pedal;
    c.flag = down;
    commands_.push(c);
}

extern "C" {

void* createBRSynthDSP(int, double) { return new BRSynthDSP(); }
void doBRSynthPlayNote(void* dsp, std::uint32_t noteNumber, std::uint32_t velocity, float noteFrequency) {
    if (dsp) static_cast<BRSynthDSP*>(dsp)->playNote(noteNumber, velocity, noteFrequency);
}
void doBRSynthStopNote(void* dsp, std::uint32_t noteNumber, bool immediate) {
    if (dsp) static_cast<BRSynthDSP*>(dsp)->stopNote(noteNumber, immediate);
}
void doBRSynthSustainPedal(void* dsp, bool pedalDown) {
    if (dsp) static_cast<BRSynthDSP*>(dsp)->sustainPedal(pedalDown);
}

}  // extern "C"
