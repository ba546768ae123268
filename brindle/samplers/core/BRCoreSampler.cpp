/*
 * Turns note events into work for a fixed array of voices and mixes the sounding ones into a
 * stereo pair. A note passes through the pedal logic, then a voice is picked by the note number it
 * holds, and a bit mask of sounding voices is refreshed for the render path to read. Rendering
 * cuts a request into blocks and a block into pieces of chunks; settings common to the voices are
 * captured when a chunk starts and outlast the call, so a chunk may span two calls. Envelopes and
 * the global vibrato run at chunk rate, which init derives from the sample rate.
 */
#include "brindle/samplers/core/BRCoreSampler.hpp"

#include "brindle/samplers/core/FunctionTable.hpp"
#include "brindle/samplers/core/MappedSample.hpp"
#include "brindle/samplers/core/MappedSampleSet.hpp"
#include "brindle/samplers/core/SampleDataPool.hpp"
#include "brindle/samplers/core/SamplerVoice.hpp"
#include "brindle/samplers/core/SustainPedalLogic.hpp"
#include "platform/audiotoolbox/ScopedFlushToZero.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

using namespace BrindleCore;

// The state behind data_. A voice is free while its noteNumber is negative; `sounding` mirrors
// that as bits, and `playing` mirrors the bits as pointers, so a change to a noteNumber has to
// reach the mask before the next block.
struct CoreSamplerData {
    std::unique_ptr<MappedSampleSet> set = std::make_unique<MappedSampleSet>();
    AHDSHREnvelopeParameters ampEnvelopeParameters;
    ADSREnvelopeParameters filterEnvelopeParameters;
    ADSREnvelopeParameters pitchEnvelopeParameters;
    std::array<SamplerVoice, BRCoreSampler::voiceCount> voice;
    FunctionTableOscillator vibratoLFO;
    SustainPedalLogic pedalLogic;
    std::array<float, 128> keyFrequencies;
    SampleDataPool pool;
    ChunkGrid grid;
    // The settings of the chunk being rendered, for a render call that starts inside it.
    SamplerVoice::ChunkSettings chunk;
    // A block's pieces of chunks, each set in full before use; here, so a short render call does
    // not construct all of them.
    std::array<SamplerVoice::ChunkSettings, BRCoreSampler::blockSize / BRCoreSampler::chunkSize> pieces;
    // One voice's chunks before they are added to the output.
    alignas(32) std::array<float, 4 * BRCoreSampler::blockSize> scratch;  // two voices' chunk buffers
    // The voices sounding, one bit each, so a render visits only them.
    std::uint64_t sounding = 0;
    // The sounding voices in order, as a render visits them, for the `sounding` they were listed from.
    std::array<SamplerVoice*, BRCoreSampler::voiceCount> playing;
    // Entries of `playing` from this index on are leftovers of an earlier list.
    int playingCount = 0;
    std::uint64_t listed = 0;
    // The restartVoiceLFO the voices hold.
    bool restartLFOSent = false;
    // The last serial given to a chunk's shared values, and the values it was given for.
    std::uint64_t serials = 0;
    SamplerVoice::ChunkSettings serialShared;

    // Rebuilds the mask from the voices' note numbers. Voices 0 and 3 holding notes give binary
    // 1001. Note 0 is a real note, hence the >= 0, and the shifted one is 64 bits wide because
    // voice indices go past 31.
    void noteSounding() {
        sounding = 0;
        for (int i = 0; i < BRCoreSampler::voiceCount; ++i)
            if (voice[i].noteNumber >= 0) sounding |= std::uint64_t{1} << i;
    }

    SamplerVoice* voicePlayingNote(unsigned n) {
        for (auto& v : voice)
            if (v.noteNumber == static_cast<int>(n)) return &v;
        return nullptr;
    }
    // Takes the lowest free index; null means that all voices hold a note.
    SamplerVoice* freeVoice() {
        for (auto& v : voice)
            if (v.noteNumber < 0) return &v;
        return nullptr;
    }
};

// The voices share one set of envelope parameters and read glideRate through a pointer into this
// very object, so the sampler must stay at its address for as long as the voices live.
BRCoreSampler::BRCoreSampler() : data_(std::make_unique<CoreSamplerData>()) {
    for (int n = 0; n < 128; ++n) data_->keyFrequencies[n] = MappedSampleSet::rootFrequency(n);
    for (auto& v : data_->voice) {
        v.ampEnv.pParameters = &data_->ampEnvelopeParameters;
        v.filterEnv.pParameters = &data_->filterEnvelopeParameters;
        v.pitchEnv.pParameters = &data_->pitchEnvelopeParameters;
        v.currentFrequency = 0.0f;
        v.glideSecPerOctave = &glideRate;
    }
}

// The pool is declared after the set and so would be destroyed before it. Emptying the set here
// lets the samples go while the pool they were given still exists.
BRCoreSampler::~BRCoreSampler() { unloadAllSamples(); }

void BRCoreSampler::init(double rate) {
    sampleRate = static_cast<float>(rate);
    // One envelope step covers a whole chunk: 48000 Hz with 16-frame chunks gives 3000 steps a
    // second.
    const float envelopeRate = static_cast<float>(rate / chunkSize);
    data_->ampEnvelopeParameters.updateSampleRate(envelopeRate);
    data_->filterEnvelopeParameters.updateSampleRate(envelopeRate);
    data_->pitchEnvelopeParameters.updateSampleRate(envelopeRate);
    data_->vibratoLFO.waveTable.init(256);
    data_->vibratoLFO.waveTable.sinusoid(1.0f);
    // The 256 matches the table length set above. The 5 Hz is only a start value, since every
    // chunk start sets the frequency from vibratoFrequency.
    data_->vibratoLFO.init(envelopeRate, 5.0f, 256);
    data_->grid.reset();
    for (auto& v : data_->voice) v.init(rate);
    // With restartVoiceLFO on, the next block sees a difference and sends the flag to the freshly
    // initialised voices again.
    data_->restartLFOSent = false;
    data_->noteSounding();
}

void BRCoreSampler::loadSampleData(BRSampleDataDescriptor& d) {
    data_->set->samples.push_back(MappedSample::fromDescriptor(d, &data_->pool));
}

void BRCoreSampler::unloadAllSamples() {
    // Lowered before the set is emptied, so that a later note returns from play before it looks up
    // a sample.
    keyMapReady = false;
    data_->set->clear();
}

// A note outside 0 to 127 is ignored. Key maps take up the new frequency at their next build; play
// works out its pitch from keyATuning instead of this table.
void BRCoreSampler::setNoteFrequency(int noteNumber, float frequency) {
    if (noteNumber >= 0 && noteNumber < 128) data_->keyFrequencies[noteNumber] = frequency;
}

const std::array<float, 128>& BRCoreSampler::keyFrequencies() const { return data_->keyFrequencies; }

void BRCoreSampler::buildSimpleKeyMap() {
    // While the flag is down play drops new notes, so none is looked up in a half-built map.
    keyMapReady = false;
    data_->set->buildSimpleKeyMap(data_->keyFrequencies);
    keyMapReady = true;
}

void BRCoreSampler::buildKeyMap() {
    keyMapReady = false;
    data_->set->buildKeyMap(data_->keyFrequencies);
    keyMapReady = true;
}

// Swaps pointers only. A null set changes nothing and returns null. A voice is checked for the
// buffer it reads and for the one it is about to change to, as either could leave with the old
// set.
std::unique_ptr<MappedSampleSet> BRCoreSampler::exchangeSampleSet(std::unique_ptr<MappedSampleSet> next) {
    if (!next) return nullptr;
    // A voice must not read a sample the outgoing set takes with it.
    for (auto& v : data_->voice)
        if (v.noteNumber >= 0 && ((v.currentBuffer && !next->holds(v.currentBuffer)) ||
                                  (v.pendingBuffer && !next->holds(v.pendingBuffer))))
            v.stop();
    data_->noteSounding();
    // Read before the swap, because afterwards `next` names the old set.
    keyMapReady = next->keyMapReady;
    std::swap(next, data_->set);
    return next;
}

MappedSample* BRCoreSampler::lookupSample(unsigned noteNumber, unsigned velocity) {
    return data_->set->lookup(noteNumber, velocity);
}

void BRCoreSampler::playNote(unsigned noteNumber, unsigned velocity, double semitoneAdjustment) {
    if (noteNumber > 127) return;
    // Many senders end notes with a note-on of velocity 0.
    if (velocity == 0) {
        stopNote(noteNumber, false);
        return;
    }
    // Asked before keyDownAction records this key, which would otherwise count as another key held
    // and make the first note of a legato phrase look like a continuation.
    bool anotherKeyWasDown = data_->pedalLogic.isAnyKeyDown();
    data_->pedalLogic.keyDownAction(noteNumber);
    play(noteNumber, std::min(velocity, 127u), anotherKeyWasDown, semitoneAdjustment);
    data_->noteSounding();
}

void BRCoreSampler::play(unsigned n, unsigned velocity, bool anotherKeyWasDown, double semitoneAdjustment) {
    if (voicesMuted) return;
    // Equal temperament around note 69, which sounds at keyATuning: with 440, note 81 gives
    // 2^(12/12) * 440 = 880 Hz, and an adjustment of -12 semitones brings it back to 440.
    const float frequency = static_cast<float>(
        std::exp2(semitoneAdjustment / 12.0) *
        (std::pow(2.0f, (static_cast<float>(n) - 69.0f) / 12.0f) * static_cast<float>(keyATuning)));
    if (!keyMapReady || data_->set->samples.empty()) return;
    const float volume = static_cast<float>(velocity) / 127.0f;
    // In OSC mode oscWidth takes the place of velocity in choosing the sample; the volume still
    // follows the velocity.
    const unsigned choice = isOSC ? oscWidth : velocity;

    if (!isMonophonic) {
        // A repeated note reuses its own voice instead of taking a second one. If no sample is
        // found, that voice simply plays on.
        if (SamplerVoice* v = data_->voicePlayingNote(n)) {
            if (MappedSample* s = lookupSample(n, choice)) v->restartSameNote(volume, s);
            return;
        }
        SamplerVoice* v = data_->freeVoice();
        if (!v) return;  // all voices busy: the note is dropped, nothing is stolen
        if (MappedSample* s = lookupSample(n, choice))
            v->start(n, sampleRate, frequency, volume, s, isLegato, isGlideOn, isJunoFilter);
        return;
    }

    SamplerVoice& v = data_->voice[0];
    // Monophonic playing uses voice 0 alone. This branch triggers the note anew: either legato is
    // off, or no other key was down, even if the voice still sounds from an earlier note.
    if (!isLegato || !anotherKeyWasDown) {
        MappedSample* s = lookupSample(n, choice);
        if (!s) return;
        if (v.noteNumber < 0)
            v.start(n, sampleRate, frequency, volume, s, isLegato, isGlideOn, isJunoFilter);
        else
            v.restartNewNote(n, sampleRate, frequency, volume, s, isLegato, isGlideOn, isJunoFilter);
    } else if (v.noteNumber < 0) {
        // Another key is held but the voice has fallen silent, so there is nothing to carry on and
        // the note needs a full start with its own sample.
        if (MappedSample* s = lookupSample(n, choice))
            v.start(n, sampleRate, frequency, volume, s, true, isGlideOn, isJunoFilter);
    } else if (!isOSC) {
        // A true legato step: the voice gets a new note and frequency but neither sample nor
        // volume, so the velocity of this key has no effect.
        v.restartNewNoteLegato(n, sampleRate, frequency, isGlideOn, isJunoFilter);
    } else if (MappedSample* s = lookupSample(n, oscWidth)) {
        // In OSC mode the sample depends on note and width, so even a legato step has to hand the
        // voice a new one.
        v.restartNewNote(n, sampleRate, frequency, volume, s, true, isGlideOn, isJunoFilter);
    }
}

void BRCoreSampler::stopNote(unsigned noteNumber, bool immediate) {
    if (noteNumber > 127) return;
    // The pedal logic hears of the lift before stop runs, or a monophonic voice would find this
    // same key still held and go back to it.
    if (!immediate && !data_->pedalLogic.keyUpAction(noteNumber)) return;  // sustained
    stop(noteNumber, immediate);
    data_->noteSounding();
}

// A note that no voice holds is ignored. In mono, with 60 held and 64 sounding, lifting 60 ends
// here, while lifting 64 takes the voice back to 60.
void BRCoreSampler::stop(unsigned n, bool immediate) {
    SamplerVoice* v = data_->voicePlayingNote(n);
    if (!v) return;
    if (immediate) {
        v->stop();
        return;
    }
    if (isMonophonic) {
        int k = data_->pedalLogic.firstKeyDown();
        if (k >= 0) {
            // Back to the lowest held key, at its key frequency.
            const float frequency = data_->keyFrequencies[k];
            if (isLegato) {
                v->restartNewNoteLegato(k, sampleRate, frequency, isGlideOn, isJunoFilter);
            } else if (MappedSample* s = lookupSample(k, isOSC ? oscWidth : 100)) {
                // The velocity the held key was struck with is not at hand here, so 100 serves for
                // both the lookup and the volume, about 0.79.
                v->restartNewNote(k, sampleRate, frequency, 100.0f / 127.0f, s, false, isGlideOn, isJunoFilter);
            }
            return;
        }
    }
    v->release(loopThruRelease);
}

void BRCoreSampler::allNotesOff() {
    auto& pedal = data_->pedalLogic;
    // All keys go up before any voice is examined; with the pedal down this turns held notes into
    // sustained ones, which the loop below then leaves sounding.
    for (unsigned n = 0; n < 128; ++n) pedal.keyUpAction(n);
    // Not by note: a monophonic voice would go back to a key still listed as held.
    for (auto& v : data_->voice)
        if (v.noteNumber >= 0 && !pedal.isNoteSustaining(static_cast<unsigned>(v.noteNumber)))
            v.release(loopThruRelease);
}

void BRCoreSampler::allSoundOff() {
    data_->pedalLogic.reset();
    for (auto& v : data_->voice)
        if (v.noteNumber >= 0) v.stop();
    data_->noteSounding();
}

void BRCoreSampler::sustainPedal(bool down) {
    if (down) {
        data_->pedalLogic.pedalDown();
        return;
    }
    // The sustained notes are stopped while the pedal logic still lists them, so pedalUp has to
    // come after the loop. In mono, stop may move the voice to a held key instead of releasing it.
    for (unsigned n = 0; n < 128; ++n)
        if (data_->pedalLogic.isNoteSustaining(n)) stop(n, false);
    data_->pedalLogic.pedalUp();
    data_->noteSounding();
}

void BRCoreSampler::render(unsigned /*channelCount*/, unsigned sampleCount, float** outBuffers, ChunkSource* source) {
    if (!outBuffers || !outBuffers[0] || !outBuffers[1]) return;
    // Subnormal numbers are slow on many CPUs; render threads set this mode anyway, and a direct
    // caller of the sampler gets it for the length of a render.
    const ScopedFlushToZero flush;
    // A block has at most blockSize frames in at most blockSize / chunkSize pieces of chunks.
    for (unsigned offset = 0; offset < sampleCount;) {
        // Ends each block on a chunk boundary. Five frames into a chunk, the block gets 251
        // frames: 11 to finish that chunk and 15 full ones, 16 pieces in all. A full 256 frames
        // from there would need a 17th piece, beyond the array.
        const unsigned frames = std::min(blockSize - data_->grid.into(), sampleCount - offset);
        renderBlock(frames, outBuffers[0] + offset, outBuffers[1] + offset, offset, source);
        offset += frames;
    }
}

// Chunk by chunk as far as every voice is concerned, but each voice renders all chunks of the
// block in turn: voices do not affect each other, and reading one sample stream at a time keeps
// its data in cache. The per-chunk values shared by all voices are worked out first.
void BRCoreSampler::renderBlock(unsigned sampleCount, float* left, float* right, unsigned offset, ChunkSource* source) {
    static_assert(blockSize == SamplerVoice::maxChunks * SamplerVoice::chunkSize && chunkSize == SamplerVoice::chunkSize &&
                  chunkSize == ChunkGrid::size);
    SamplerVoice::ChunkSettings* settings = data_->pieces.data();
    unsigned chunks = 0;
    auto& lfo = data_->vibratoLFO;
    // No voice can start inside a block: without one sounding, the chunks' settings are read by none.
    const bool sounding = data_->sounding != 0;
    // Runs once for each piece. `s` refers to the stored chunk, so a piece that continues a chunk
    // from the previous call keeps the settings captured at its start. The source and the vibrato
    // phase are served even when no voice sounds.
    data_->grid.split(sampleCount, [&](unsigned at, unsigned frames, bool starts, unsigned length) {
        SamplerVoice::ChunkSettings& s = data_->chunk;
        if (starts) {
            // Comes before the settings are read, since the source may change them. The position
            // counts from the start of the render call, not of this block.
            if (source) source->beforeChunk(offset + at);
            lfo.setFrequency(vibratoFrequency);
            // Without depth the vibrato's value is not needed; its phase still moves on.
            const float vibrato = vibratoDepth == 0.0f ? (lfo.advance(), 0.0f) : vibratoDepth * lfo.getSample();
            s.pitchOffset = pitchBend + vibrato;
            s.masterVolume = masterVolume;
            // With the filter off the voices get -1 in place of a cutoff multiple, and
            // filterCutoff keeps its own value.
            s.cutoffMultiple = filterEnable ? filterCutoff : -1.0f;
            s.keyTracking = keyTrackingFraction;
            s.cutoffEnvelopeStrength = filterStrength;
            s.cutoffEnvelopeVelocityScaling = filterEnvelopeVelocityScaling;
            s.resonance = filterResonance;
            s.pitchADSRSemitones = pitchADSRSemitones;
            s.voiceVibratoDepth = voiceVibratoDepth;
            s.voiceVibratoFrequency = voiceVibratoFrequency;
            s.userCutoff = static_cast<float>(userCutoff);
            s.glideRate = glideRate;
            s.vintage = isVintageFilterADSR;
            s.juno = isJunoFilter;
            // Without a voice sounding nothing can be skipped: no serial is kept.
            if (!sounding) {
                s.serial = 0;
            } else if (s.serial == 0 || !SamplerVoice::sameShared(s, data_->serialShared)) {
                // Equal serials mean equal shared values, which lets a voice at rest skip its
                // preparation. The serial stays in the stored chunk while nothing changes, say 7,
                // 7, 7, and becomes 8 once a setting moves. After silence it is 0, which forces a
                // new one.
                s.serial = ++data_->serials;
                data_->serialShared = s;
            }
        }
        if (!sounding) return;
        SamplerVoice::ChunkSettings& piece = settings[chunks++];
        piece = s;
        piece.frames = static_cast<int>(frames);
        piece.length = static_cast<int>(length);
        // Taken from the length of the chunk, not of the piece: 8 frames of a 16-frame chunk still
        // give 1/16, so both parts of a split chunk step at the same rate.
        piece.frameReciprocal = length == chunkSize ? 1.0f / chunkSize : 1.0f / static_cast<float>(length);
        piece.glideStep =
            s.glideRate > 0.0f ? SamplerVoice::glideStepFor(piece.length, sampleRate, s.glideRate) : 0.0f;
    });
    const bool keepRunOut = isMonophonic && isLegato;
    auto& voices = data_->voice;
    // Sent only on a change, but to idle voices too, so that a voice started later already has it.
    if (restartVoiceLFO != data_->restartLFOSent) {
        data_->restartLFOSent = restartVoiceLFO;
        for (auto& v : voices) v.restartVoiceLFO = restartVoiceLFO;
    }
    static_assert(voiceCount <= 64);
    if (voicesMuted) {
        // m &= m - 1 clears the lowest set bit, and the count of trailing zeros names it: binary
        // 1010 visits voice 1, then voice 3.
        for (std::uint64_t m = data_->sounding; m != 0; m &= m - 1) voices[__builtin_ctzll(m)].stop();
        data_->sounding = 0;
        return;
    }
    SamplerVoice** playing = data_->playing.data();
    // The list is rebuilt only when the mask has changed since the last block. The pointers stay
    // valid in between because the voices live in a fixed array.
    if (data_->listed != data_->sounding) {
        data_->listed = data_->sounding;
        int n = 0;
        for (std::uint64_t m = data_->sounding; m != 0; m &= m - 1) playing[n++] = &voices[__builtin_ctzll(m)];
        data_->playingCount = n;
    }
    const int playingCount = data_->playingCount;
    // A mono legato voice whose sample ran out stays held, silent, until it is released.
    bool finished[voiceCount];
    // `finished` starts out unset and is read only if renderVoices returns true. With nothing
    // sounding, both the voice count and the chunk count are 0.
    if (!SamplerVoice::renderVoices(playing, playingCount, settings, static_cast<int>(chunks), left, right,
                                    data_->scratch.data(), keepRunOut, finished))
        return;
    for (int k = 0; k < playingCount; ++k) {
        if (!finished[k]) continue;
        playing[k]->stop();
        // k counts within the list, not the voice array, so the bit comes from the pointer's
        // distance: if playing[1] is voice 5, bit 5 is cleared. `listed` keeps the old mask, which
        // makes the next block rebuild the list.
        data_->sounding &= ~(std::uint64_t{1} << (playing[k] - voices.data()));
    }
}

std::uint64_t BRCoreSampler::preparationsSkipped() const {
    std::uint64_t n = 0;
    for (const auto& v : data_->voice) n += v.preparationsSkipped();
    return n;
}

// An index out of range reads like a free voice.
int BRCoreSampler::voiceNoteNumber(int voice) const {
    return (voice >= 0 && voice < voiceCount) ? data_->voice[voice].noteNumber : -1;
}

// The parameters are shared, but each voice's envelope has to be told to take up a change, idle
// voices included.
void BRCoreSampler::updateAmpEnvelopes() {
    for (auto& v : data_->voice) v.ampEnv.updateParams();
}
void BRCoreSampler::updateFilterEnvelopes() {
    for (auto& v : data_->voice) v.filterEnv.updateParams();
}
void BRCoreSampler::updatePitchEnvelopes() {
    for (auto& v : data_->voice) v.pitchEnv.updateParams();
}

// Defines a setter and getter for a stage kept as a number of envelope steps. The helpers convert
// to and from seconds with the parameters that init gave the chunk rate, and the setter then
// updates every voice.
#define BR_ENVELOPE_TIME(Name, params, field, update)                                            \
    void BRCoreSampler::set##Name(float s) {                                                     \
        setEnvelopeSeconds(data_->params, &decltype(data_->params)::field, s);                           \
        update();                                                                                \
    }                                                                                            \
    float BRCoreSampler::get##Name() { return envelopeSeconds(data_->params, &decltype(data_->params)::field); }
// The sustain level is a plain fraction, stored as given without conversion.
#define BR_ENVELOPE_FRACTION(Name, params, update)                                               \
    void BRCoreSampler::set##Name(float f) {                                                     \
        data_->params.sustainFraction = f;                                                       \
        update();                                                                                \
    }                                                                                            \
    float BRCoreSampler::get##Name() { return data_->params.sustainFraction; }

// Only the amplitude envelope has the hold and release-hold stages; the filter and pitch envelopes
// share the simpler parameter type.
BR_ENVELOPE_TIME(ADSRAttackDurationSeconds, ampEnvelopeParameters, attackSteps, updateAmpEnvelopes)
BR_ENVELOPE_TIME(ADSRHoldDurationSeconds, ampEnvelopeParameters, holdSteps, updateAmpEnvelopes)
BR_ENVELOPE_TIME(ADSRDecayDurationSeconds, ampEnvelopeParameters, decaySteps, updateAmpEnvelopes)
BR_ENVELOPE_FRACTION(ADSRSustainFraction, ampEnvelopeParameters, updateAmpEnvelopes)
BR_ENVELOPE_TIME(ADSRReleaseHoldDurationSeconds, ampEnvelopeParameters, releaseHoldSteps, updateAmpEnvelopes)
BR_ENVELOPE_TIME(ADSRReleaseDurationSeconds, ampEnvelopeParameters, releaseSteps, updateAmpEnvelopes)
BR_ENVELOPE_TIME(FilterAttackDurationSeconds, filterEnvelopeParameters, attackSteps, updateFilterEnvelopes)
BR_ENVELOPE_TIME(FilterDecayDurationSeconds, filterEnvelopeParameters, decaySteps, updateFilterEnvelopes)
BR_ENVELOPE_FRACTION(FilterSustainFraction, filterEnvelopeParameters, updateFilterEnvelopes)
BR_ENVELOPE_TIME(FilterReleaseDurationSeconds, filterEnvelopeParameters, releaseSteps, updateFilterEnvelopes)
BR_ENVELOPE_TIME(PitchAttackDurationSeconds, pitchEnvelopeParameters, attackSteps, updatePitchEnvelopes)
BR_ENVELOPE_TIME(PitchDecayDurationSeconds, pitchEnvelopeParameters, decaySteps, updatePitchEnvelopes)
BR_ENVELOPE_FRACTION(PitchSustainFraction, pitchEnvelopeParameters, updatePitchEnvelopes)
BR_ENVELOPE_TIME(PitchReleaseDurationSeconds, pitchEnvelopeParameters, releaseSteps, updatePitchEnvelopes)

#undef BR_ENVELOPE_TIME
#undef BR_ENVELOPE_FRACTION
