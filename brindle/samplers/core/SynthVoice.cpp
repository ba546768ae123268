/*
 * Plays one note by summing three oscillators per frame, scaling them by a ramped gain and adding
 * the result, filtered if stages are set, to the caller's buffers. After init and start,
 * prepToGetSamples sets the gain target, filter cutoff and pitch for a chunk, and getSamples then
 * renders it in one or more calls. A restart only begins a fade; prepToGetSamples makes the switch
 * to the waiting note or volume once that fade has ended.
 */
#include "brindle/samplers/core/SynthVoice.hpp"

#include <algorithm>
#include <cmath>

namespace BrindleCore {

void SynthVoice::init(double sampleRate, WaveStack* stack1, WaveStack* stack2, WaveStack* stack3,
                      SynthVoiceParameters* parameters) {
    // Levels, semitone offsets and the filter on/off choice are read through this pointer later,
    // so the record must outlive the playing voice. Phase counts, detune and pan are handed over
    // only here.
    pParameters = parameters;
    eventStamp = 0;
    noteNumber = -1;
    const SynthVoiceParameters& p = *parameters;
    osc1.init(sampleRate, stack1);
    osc1.setPhases(p.osc1.phaseCount);
    osc1.frequencySpread = p.osc1.detuneCents;
    osc1.setPanSpread(p.osc1.panSpread);
    osc2.init(sampleRate, stack2);
    osc2.setPhases(p.osc2.phaseCount);
    osc2.frequencySpread = p.osc2.detuneCents;
    osc2.setPanSpread(p.osc2.panSpread);
    osc3.init(sampleRate, stack3);
    osc3.drawbars = parameters->drawbarLevels;
    leftFilter.init(sampleRate);
    rightFilter.init(sampleRate);
    leftFilter.setStages(p.filterStageCount);
    rightFilter.setStages(p.filterStageCount);
    ampEnv.init(CurvatureType::analogLike);
    filterEnv.init(CurvatureType::analogLike);
}

void SynthVoice::tune(float f) {
    // An offset of 12 semitones doubles the frequency and -12 halves it; osc3 takes no offset.
    osc1.setFrequency(f * std::exp2(pParameters->osc1.semitoneOffset / 12.0f));
    osc2.setFrequency(f * std::exp2(pParameters->osc2.semitoneOffset / 12.0f));
    osc3.setFrequency(f);
}

void SynthVoice::start(unsigned event, unsigned n, float f, float volume) {
    eventStamp = event;
    noteGain = volume;
    tune(f);
    ampEnv.start();
    filterEnv.start();
    noteFrequency = f;
    noteNumber = static_cast<int>(n);
    pendingNote = -1;
    switchPending_ = false;
    gain_ = 0.0f;
    framesLeft_ = 0;
    // A voice stopped mid-sound must not ring into the new note.
    for (int i = 0; i < MultiStageFilter::maxStages; ++i) {
        leftFilter.stage[i].section.clear();
        rightFilter.stage[i].section.clear();
    }
}

void SynthVoice::restart(unsigned event, float volume) {
    eventStamp = event;
    // A pending new note (a steal still fading) keeps its retuning.
    pendingGain = volume;
    switchPending_ = false;
    ampEnv.restart();
}

void SynthVoice::restart(unsigned event, unsigned n, float f, float volume) {
    eventStamp = event;
    pendingNote = static_cast<int>(n);
    pendingGain = volume;
    // The cutoff follows the new frequency during the fade, while the oscillators keep the old
    // pitch until the switch calls tune.
    noteFrequency = f;
    // The voice answers to the new note at once, so a quick note-off still finds it.
    noteNumber = static_cast<int>(n);
    switchPending_ = false;
    ampEnv.restart();
}

void SynthVoice::release(unsigned event) {
    eventStamp = event;
    switchPending_ = false;
    // With the pending note dropped, a release during a steal's fade leaves the oscillators at
    // their old pitch.
    pendingNote = -1;
    ampEnv.release();
    filterEnv.release();
}

void SynthVoice::stop(unsigned event) {
    eventStamp = event;
    noteNumber = -1;
    pendingNote = -1;
    switchPending_ = false;
    gain_ = chunkGain = 0.0f;
    framesLeft_ = 0;
    ampEnv.reset();
    filterEnv.reset();
}

bool SynthVoice::prepToGetSamples(float masterVolume, float pitchMultiplier, float cutoffMultiple,
                                  float cutoffStrength, float resonance, int frames) {
    if (frames < 1) return false;
    framesLeft_ = frames;
    if (ampEnv.isIdle()) {
        // An envelope that ended at once still ramps out over one chunk.
        if (gain_ == 0.0f) return true;
        chunkGain = 0.0f;
        // From a gain of 0.5 over 16 frames this is -0.03125 per frame. Once the chunk is fully
        // rendered gain_ is exactly 0, and the next call reports the end.
        step_ = -gain_ / static_cast<float>(frames);
        return false;
    }
    if (switchPending_) {
        // The fade ended on the last chunk at zero gain: now the restarted note begins.
        switchPending_ = false;
        noteGain = pendingGain;
        // A negative pendingNote means the same note was struck again: only the gain changes and
        // the tuning stays.
        if (pendingNote >= 0) {
            tune(noteFrequency);
            noteNumber = pendingNote;
            pendingNote = -1;
        }
        ampEnv.start();
        filterEnv.start();
    }
    if (ampEnv.isFading()) {
        float v = ampEnv.getValue();
        chunkGain = v * noteGain * masterVolume;
        // getValue may itself step out of the fade, hence the second check. The switch waits for
        // the next call so that this chunk's ramp is played first.
        if (!ampEnv.isFading()) switchPending_ = true;
    } else {
        chunkGain = noteGain * masterVolume * ampEnv.getValue();
    }
    step_ = (chunkGain - gain_) / static_cast<float>(frames);
    float e = filterEnv.getValue();
    // At 440 Hz with multiple 1, strength 2 and envelope 0.5 the cutoff is 440 x 3 = 1320 Hz.
    float cutoff = noteFrequency * (cutoffMultiple + 1.0f + e * cutoffStrength);
    leftFilter.setParameters(cutoff, resonance);
    rightFilter.setParameters(cutoff, resonance);
    osc1.pitchMultiplier = osc2.pitchMultiplier = osc3.pitchMultiplier = pitchMultiplier;
    return false;
}

bool SynthVoice::getSamples(int sampleCount, float* left, float* right) {
    sampleCount = std::min(sampleCount, framesLeft_);
    if (sampleCount < 1) return false;
    const SynthVoiceParameters& p = *pParameters;
    const bool filtered = p.filterStageCount != 0;
    const float step = step_;
    float g = gain_;
    for (int k = 0; k < sampleCount; ++k) {
        float l = 0.0f, r = 0.0f;
        osc1.getSamples(&l, &r, p.osc1.level);
        osc2.getSamples(&l, &r, p.osc2.level);
        osc3.getSamples(&l, &r, p.drawbarLevel);
        // Stepping before use puts the chunk's last frame, not the one after it, on chunkGain.
        g += step;
        if (filtered) {
            left[k] += leftFilter.process(l * g);
            right[k] += rightFilter.process(r * g);
        } else {
            left[k] += l * g;
            right[k] += r * g;
        }
    }
    framesLeft_ -= sampleCount;
    // The chunk ends on its gain exactly.
    gain_ = framesLeft_ == 0 ? chunkGain : g;
    // The end of the voice is reported by prepToGetSamples, never here.
    return false;
}

}  // namespace BrindleCore
