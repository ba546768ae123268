/*
 * Connects the generic voice kernel to the synth engine. Ramped settings are written through
 * pointers into synth, envelope settings go through applySetting, and notes are packed into events
 * for post and unpacked by applyEvent. The C functions at the end are an untyped way in to the
 * same note methods.
 */
#include "brindle/samplers/synth/BRSynthDSP.hpp"

namespace {

using P = BRSynthParameter;
constexpr AUParameterAddress addr(P p) { return static_cast<AUParameterAddress>(p); }

}  // namespace

// The resonance is converted on its way to the engine: 20 reads back as 20 but arrives in synth as
// 0.1, which is 10^(-20/20).
BRSynthDSP::BRSynthDSP() : BRVoiceKernel(addr(P::rampDuration), addr(P::filterResonance)) {
    // Entries are address, starting value and target. The targets point into this object's synth
    // member, so the kernel must stay at one address while in use.
    setUpRamps({{0, 1.0f, &synth.masterVolume},
                {1, 0, &synth.pitchBend},
                {2, 0, &synth.vibratoDepth},
                {3, 1000.0f, &synth.filterCutoff},
                {4, 0, &synth.filterStrength},
                {5, 0, &synth.filterResonance}});
    // Read from the engine, so the reported sustain levels agree with it before the first write.
    setInitialValue(addr(P::sustainLevel), synth.getAmpSustainFraction());
    setInitialValue(addr(P::filterSustainLevel), synth.getFilterSustainFraction());
}

// Addresses 0 to 5 have no case because their ramps write to the engine directly.
void BRSynthDSP::applySetting(AUParameterAddress a, float v) {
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

// The flag's meaning depends on the kind: immediate for a stop, pedal down for a pedal event.
void BRSynthDSP::applyEvent(const BRVoiceEvent& e) {
    switch (e.kind) {
        case BRVoiceEvent::play: synth.playNote(e.note, e.velocity, static_cast<float>(e.value)); break;
        case BRVoiceEvent::stop: synth.stopNote(e.note, e.flag); break;
        case BRVoiceEvent::pedal: synth.sustainPedal(e.flag); break;
        default: break;  // the synth has no muting
    }
}

// Event fields go by position: kind, flag, note, velocity, value. The stop and pedal events leave
// out the trailing ones they don't use.
void BRSynthDSP::playNote(unsigned noteNumber, unsigned velocity, float frequency) {
    post({BRVoiceEvent::play, false, noteNumber, velocity, frequency});
}

void BRSynthDSP::stopNote(unsigned noteNumber, bool immediate) { post({BRVoiceEvent::stop, immediate, noteNumber}); }

void BRSynthDSP::sustainPedal(bool down) { post({BRVoiceEvent::pedal, down}); }

extern "C" {

// Returns a raw pointer from new, so the caller takes over the object's lifetime.
void* createBRSynthDSP(int, double) { return new BRSynthDSP(); }
// dsp must point to a BRSynthDSP, since the cast cannot check it; null is ignored.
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
