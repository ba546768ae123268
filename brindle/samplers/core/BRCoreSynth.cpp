/*
 * Plays notes on a fixed pool of synth voices and mixes them in chunks. Note and pedal calls first
 * go through the pedal logic, which decides whether a key-up may release its voice, and then
 * start, restart, release or stop voices. Rendering splits each request along a chunk grid,
 * settles the pitch where a chunk starts and passes every sounding voice the same two buffers.
 * Envelope settings live in two parameter sets shared by the voices, so a changed setting is
 * followed by an update of every voice's envelope. An event counter stamps voice changes and gives
 * stealing its notion of age.
 */
#include "brindle/samplers/core/BRCoreSynth.hpp"

#include "brindle/samplers/core/SustainPedalLogic.hpp"
#include "brindle/samplers/core/SynthVoice.hpp"

#include <algorithm>
#include <array>
#include <cmath>

using namespace BrindleCore;

struct CoreSynthData {
    std::array<SynthVoice, BRCoreSynth::voiceCount> voice;
    WaveStack waveform1, waveform2, waveform3;
    FunctionTableOscillator vibratoLFO;
    SustainPedalLogic pedalLogic;
    SynthVoiceParameters voiceParameters;
    ADSREnvelopeParameters ampEnvelopeParameters;
    ADSREnvelopeParameters filterEnvelopeParameters;
    ChunkGrid grid;
    float pitchMultiplier = 1.0f;  // of the chunk being rendered

    // Finds releasing voices as well as held ones, since only the note number is compared. Idle
    // voices carry a negative number and so cannot match a key from 0 to 127. Returns null when no
    // voice has the note.
    SynthVoice* voicePlayingNote(unsigned n) {
        for (auto& v : voice)
            if (v.noteNumber == static_cast<int>(n)) return &v;
        return nullptr;
    }
};

BRCoreSynth::BRCoreSynth() : data_(std::make_unique<CoreSynthData>()) {
    for (auto& v : data_->voice) {
        v.ampEnv.pParameters = &data_->ampEnvelopeParameters;
        v.filterEnv.pParameters = &data_->filterEnvelopeParameters;
    }
}

BRCoreSynth::~BRCoreSynth() = default;

// The single cycle buffer is refilled for each waveform, so each stack has to be built before the
// next fill overwrites it.
void BRCoreSynth::init(double sampleRate) {
    {
        FunctionTable cycle;
        cycle.init(1024);
        cycle.sawtooth(0.2f);
        data_->waveform1.initStack(cycle.data(), 512);
        cycle.square(0.4f, 0.01f);
        data_->waveform2.initStack(cycle.data(), 512);
        cycle.triangle(0.5f);
        data_->waveform3.initStack(cycle.data(), 512);
    }
    // Envelopes and vibrato run at the chunk rate, not the sample rate: with chunks of 16 frames,
    // 44100 Hz would give 2756.25 steps per second. The vibrato oscillator is read once per chunk
    // in render, which is why it gets this rate too.
    const float envelopeRate = static_cast<float>(sampleRate / chunkSize);
    data_->ampEnvelopeParameters.updateSampleRate(envelopeRate);
    data_->filterEnvelopeParameters.updateSampleRate(envelopeRate);
    data_->vibratoLFO.waveTable.init(256);
    data_->vibratoLFO.waveTable.sinusoid(1.0f);
    data_->vibratoLFO.init(envelopeRate, 5.0f, 256);
    data_->grid.reset();

    SynthVoiceParameters& p = data_->voiceParameters;
    p.osc1 = {4, 25.0f, 0.95f, 0.0f, 0.7f};
    p.osc2 = {2, 15.0f, 1.0f, -12.0f, 0.6f};
    const float drawbars[DrawbarsOscillator::harmonicCount] = {0.6f, 1, 1, 1, 0, 0, 0.4f, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::copy(std::begin(drawbars), std::end(drawbars), p.drawbarLevels);
    p.drawbarLevel = 0.5f;
    p.filterStageCount = 2;
    for (auto& v : data_->voice)
        v.init(sampleRate, &data_->waveform1, &data_->waveform2, &data_->waveform3, &p);
}

void BRCoreSynth::playNote(unsigned n, unsigned velocity, float frequency) {
    if (n > 127) return;
    // Velocity 0 counts as a key-up, so a pedal that is down can still hold the note.
    if (velocity == 0) {
        stopNote(n, false);
        return;
    }
    ++eventCounter_;
    data_->pedalLogic.keyDownAction(n);
    // Velocities above 127 are clamped, so volume stays within 0 to 1: 64 gives about 0.504, and
    // 200 gives 1.
    const float volume = static_cast<float>(std::min(velocity, 127u)) / 127.0f;
    // A note already sounding, even one in release, reuses its voice, so a repeated key doesn't
    // take up a second one.
    if (SynthVoice* v = data_->voicePlayingNote(n)) {
        v->restart(eventCounter_, volume);
        return;
    }
    for (auto& v : data_->voice) {
        if (v.noteNumber < 0) {
            v.start(eventCounter_, n, frequency, volume);
            return;
        }
    }
    // Steal: the voice released longest ago, else the one touched longest ago; lower index on ties.
    SynthVoice* releasing = nullptr;
    SynthVoice* oldest = nullptr;
    uint32_t releasingAge = 0, oldestAge = 0;
    for (auto& v : data_->voice) {
        // Unsigned subtraction keeps the age right when the counter wraps: counter 3 minus stamp
        // 0xFFFFFFFE is 5.
        uint32_t age = eventCounter_ - v.eventStamp;
        if (v.isReleasing() && (!releasing || age > releasingAge)) {
            releasing = &v;
            releasingAge = age;
        }
        // All voices are busy by this point and the first is taken unconditionally, so oldest is
        // never null after the loop.
        if (!oldest || age > oldestAge) {
            oldest = &v;
            oldestAge = age;
        }
    }
    (releasing ? releasing : oldest)->restart(eventCounter_, n, frequency, volume);
}

void BRCoreSynth::stopNote(unsigned n, bool immediate) {
    if (n > 127) return;
    ++eventCounter_;
    // An immediate stop short-circuits past the pedal logic, so the pedal can't hold it back.
    // Otherwise a false result leaves the voice sounding.
    if (!immediate && !data_->pedalLogic.keyUpAction(n)) return;
    SynthVoice* v = data_->voicePlayingNote(n);
    if (!v) return;
    if (immediate)
        v->stop(eventCounter_);
    else
        v->release(eventCounter_);
}

void BRCoreSynth::sustainPedal(bool down) {
    ++eventCounter_;
    if (down) {
        data_->pedalLogic.pedalDown();
        return;
    }
    // The sustained notes are looked up before pedalUp changes the pedal state. A held note may
    // have lost its voice to stealing, hence the null check. All these releases share one counter
    // value, so stealing among them falls to the lower index.
    for (unsigned n = 0; n < 128; ++n)
        if (data_->pedalLogic.isNoteSustaining(n))
            if (SynthVoice* v = data_->voicePlayingNote(n)) v->release(eventCounter_);
    data_->pedalLogic.pedalUp();
}

void BRCoreSynth::render(unsigned /*channelCount*/, unsigned sampleCount, float** outBuffers, ChunkSource* source) {
    if (!outBuffers || !outBuffers[0] || !outBuffers[1]) return;
    data_->grid.split(sampleCount, [&](unsigned at, unsigned frames, bool starts, unsigned length) {
        if (starts) {
            // The source runs before pitchBend and vibratoDepth are read, so a change it makes to
            // them already applies to this chunk.
            if (source) source->beforeChunk(at);
            const float lfo = data_->vibratoLFO.getSample();
            // Bend and vibrato add up in semitones: a sum of 12 doubles the pitch, 0 leaves it at
            // 1. The result is stored because a chunk can continue in a later render call, which
            // must use the same value.
            data_->pitchMultiplier = std::exp2((pitchBend + lfo * vibratoDepth) / 12.0f);
        }
        renderPiece(frames, length, outBuffers[0] + at, outBuffers[1] + at);
    });
}

void BRCoreSynth::renderPiece(unsigned frames, unsigned length, float* left, float* right) {
    const float pitchMultiplier = data_->pitchMultiplier;
    for (auto& v : data_->voice) {
        if (v.noteNumber < 0) continue;
        // A voice started inside a chunk prepares for the rest of it.
        if (v.framesLeft() == 0 && v.prepToGetSamples(masterVolume, pitchMultiplier, filterCutoff, filterStrength,
                                                      filterResonance, static_cast<int>(length))) {
            // A true result from the preparation means the voice has finished, so it is freed
            // without rendering this piece.
            v.stop(++eventCounter_);
            continue;
        }
        v.getSamples(static_cast<int>(frames), left, right);
    }
}

// An index out of range gives -1, which a caller sees as a voice with no note.
int BRCoreSynth::voiceNoteNumber(int voice) const {
    return (voice >= 0 && voice < voiceCount) ? data_->voice[voice].noteNumber : -1;
}

// Has to follow each change to the shared amplitude parameters, so that voices already sounding
// take it up.
void BRCoreSynth::updateAmpEnvelopes() {
    for (auto& v : data_->voice) v.ampEnv.updateParams();
}
void BRCoreSynth::updateFilterEnvelopes() {
    for (auto& v : data_->voice) v.filterEnv.updateParams();
}

using P = ADSREnvelopeParameters;

// Durations are kept as envelope steps, and the getters convert them back to seconds.
void BRCoreSynth::setAmpAttackDurationSeconds(float s) {
    setEnvelopeSeconds(data_->ampEnvelopeParameters, &P::attackSteps, s);
    updateAmpEnvelopes();
}
float BRCoreSynth::getAmpAttackDurationSeconds() { return envelopeSeconds(data_->ampEnvelopeParameters, &P::attackSteps); }
void BRCoreSynth::setAmpDecayDurationSeconds(float s) {
    setEnvelopeSeconds(data_->ampEnvelopeParameters, &P::decaySteps, s);
    updateAmpEnvelopes();
}
float BRCoreSynth::getAmpDecayDurationSeconds() { return envelopeSeconds(data_->ampEnvelopeParameters, &P::decaySteps); }
// The sustain level is a plain fraction, stored as given without conversion or clamping.
void BRCoreSynth::setAmpSustainFraction(float f) {
    data_->ampEnvelopeParameters.sustainFraction = f;
    updateAmpEnvelopes();
}
float BRCoreSynth::getAmpSustainFraction() { return data_->ampEnvelopeParameters.sustainFraction; }
void BRCoreSynth::setAmpReleaseDurationSeconds(float s) {
    setEnvelopeSeconds(data_->ampEnvelopeParameters, &P::releaseSteps, s);
    updateAmpEnvelopes();
}
float BRCoreSynth::getAmpReleaseDurationSeconds() { return envelopeSeconds(data_->ampEnvelopeParameters, &P::releaseSteps); }
void BRCoreSynth::setFilterAttackDurationSeconds(float s) {
    setEnvelopeSeconds(data_->filterEnvelopeParameters, &P::attackSteps, s);
    updateFilterEnvelopes();
}
float BRCoreSynth::getFilterAttackDurationSeconds() { return envelopeSeconds(data_->filterEnvelopeParameters, &P::attackSteps); }
void BRCoreSynth::setFilterDecayDurationSeconds(float s) {
    setEnvelopeSeconds(data_->filterEnvelopeParameters, &P::decaySteps, s);
    updateFilterEnvelopes();
}
float BRCoreSynth::getFilterDecayDurationSeconds() { return envelopeSeconds(data_->filterEnvelopeParameters, &P::decaySteps); }
void BRCoreSynth::setFilterSustainFraction(float f) {
    data_->filterEnvelopeParameters.sustainFraction = f;
    updateFilterEnvelopes();
}
float BRCoreSynth::getFilterSustainFraction() { return data_->filterEnvelopeParameters.sustainFraction; }
void BRCoreSynth::setFilterReleaseDurationSeconds(float s) {
    setEnvelopeSeconds(data_->filterEnvelopeParameters, &P::releaseSteps, s);
    updateFilterEnvelopes();
}
float BRCoreSynth::getFilterReleaseDurationSeconds() { return envelopeSeconds(data_->filterEnvelopeParameters, &P::releaseSteps); }
