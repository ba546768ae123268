#pragma once
// The instrument's sound source: two sampler layers that play the same notes, each with its own
// key range, velocity range, transposition, detune and pan, mixed into `sourceMixer`.
// - `oscBalancer` is made with balance 0, which the dry/wet mixer stores without applying: both
//   layers reach `sourceMixer` at 0.5 (applying 0 would silence layer 2).
// - The note operations send music-device events straight to a layer's sampler unit, with the
//   offset within the caller's render call as given (the unit holds an offset past the end of its
//   call on the last frame). They read only what is fixed after construction and take no lock, so
//   they run on any thread, the render thread included. A note-on always leaves with velocity 1
//   or more: a 0 would end the note instead.
// - The timed operations (`controlLayers`, `bendLayersAt`, `setVibratoDepthAt`) reach the layers'
//   voice engines at a frame in the same way, lock- and allocation-free; the pitch values they
//   read are atomics for that reason.
// - The layer operations take a parameter's normalized value and write both samplers alike
//   (layer 1 first); the Conductor calls them under its control lock.
// - A layer sound is looked up in a freshly read sound database and stored only once its load
//   worked; otherwise the layer keeps playing what it had.
// Made with `BRPolyphonicNode::make<GeneratorBank>()`.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "brindle/effects/mixing/BRDryWetMixer.hpp"
#include "brindle/effects/mixing/BRPanner.hpp"
#include "brindle/internals/BRMixer.hpp"
#include "brindle/midi/nodes/BRMIDIInstrument.hpp"
#include "brindle/samplers/sampler/BRSampler.hpp"
#include "platform/audiotoolbox/AudioUnit.hpp"
#include "tessaline/audio/SFZCollection.hpp"

struct MIDIKeyRange {
    std::uint8_t lowerBound = 0;
    std::uint8_t upperBound = 127;
    bool contains(std::uint8_t note) const { return note >= lowerBound && note <= upperBound; }
};

class GeneratorBank : public BRMIDIInstrument {
public:
    // How a note reaches a layer's unit; tests swap in a recorder before anything plays.
    using EventSender = OSStatus (*)(MusicDeviceComponent unit, UInt32 status, UInt32 data1, UInt32 data2,
                                     UInt32 offsetSampleFrame);

    GeneratorBank();

    std::atomic<double> globalbend{0};
    std::atomic<double> sampler1Detune{0};
    std::atomic<double> sampler2Detune{0};
    std::atomic<double> sampler1SemitoneOffset{0};
    std::atomic<double> sampler2SemitoneOffset{0};
    MIDIKeyRange sampler1Range;
    MIDIKeyRange sampler2Range;
    std::uint8_t channel = 0;
    std::shared_ptr<BRSampler> sampler1;
    std::shared_ptr<BRSampler> sampler2;
    std::shared_ptr<BRPanner> sampler1Panner;
    std::shared_ptr<BRPanner> sampler2Panner;
    std::shared_ptr<BRDryWetMixer> oscBalancer;
    std::shared_ptr<BRMixer> sourceMixer;
    double layer1VelocityMin = 0, layer1VelocityMax = 127;
    double layer2VelocityMin = 0, layer2VelocityMax = 127;
    std::optional<SFZDefinition> layer1SFZ, layer2SFZ;

    void playLayer1(std::uint8_t note, std::uint8_t velocity, std::uint8_t channel, std::uint64_t offset);
    void playLayer2(std::uint8_t note, std::uint8_t velocity, std::uint8_t channel, std::uint64_t offset);
    void stopLayer1(std::uint8_t note, std::uint8_t channel, std::uint64_t offset);
    void stopLayer2(std::uint8_t note, std::uint8_t channel, std::uint64_t offset);
    // A controller to both layers at `offset`, like a note: the voice engines take the sustain
    // pedal (64), All Sound Off (120) and All Notes Off (123) there.
    void controlLayers(std::uint8_t controller, std::uint8_t value, std::uint8_t channel, std::uint64_t offset);
    // Both layers' pitch (wheel, transposition and detune) from now on, or from `offset` on.
    void updatePitchBend();
    void bendLayersAt(std::uint64_t offset);
    // Both layers' vibrato depth in semitones, now or from `offset` on.
    void setVibratoDepth(double semitones);
    void setVibratoDepthAt(double semitones, std::uint64_t offset);

    // Layer operations, each given the parameter's normalized value (a sound number for the sounds).
    void setLayer1Sound(float x);
    void setLayer2Sound(float x);
    void setLayer1Detune(float x);
    void setLayer2Detune(float x);
    void setLayer1Semitone(float x);
    void setLayer2Semitone(float x);
    void setGlide(float x);
    void setAttack(float x);
    void setDecay(float x);
    void setSustain(float x);
    void setRelease(float x);
    void setFilterCutoff(float x);
    void setFilterResonance(float x);
    void setFilterTracking(float x);
    void setFilterAttack(float x);
    void setFilterDecay(float x);
    void setFilterSustain(float x);
    void setFilterRelease(float x);
    void setFilterStrength(float x);

    void setEventSender(EventSender sender) { sendEvent_ = sender; }
    EventSender eventSender() const { return sendEvent_; }
    void detach() override;

private:
    double layer1Pitch() const { return globalbend + sampler1SemitoneOffset + sampler1Detune; }
    double layer2Pitch() const { return globalbend + sampler2SemitoneOffset + sampler2Detune; }
    static void playLayer(std::uint8_t note, std::uint8_t velocity, std::uint8_t channel, std::uint64_t offset,
                          MIDIKeyRange range, double velocityMin, double velocityMax, MusicDeviceComponent unit,
                          EventSender send);
    static void stopLayer(std::uint8_t note, std::uint8_t channel, std::uint64_t offset, MusicDeviceComponent unit,
                          EventSender send);
    bool loadSound(float x, BRSampler& sampler, std::optional<SFZDefinition>& stored);
    template <class Set>
    void setBoth(Set set, double value) {
        ((*sampler1).*set)(value);
        ((*sampler2).*set)(value);
    }

    MusicDeviceComponent layer1Unit_ = nullptr;
    MusicDeviceComponent layer2Unit_ = nullptr;
    EventSender sendEvent_ = &MusicDeviceMIDIEvent;
};
