/*
 * Keeps the node's own copy of the synth's settings and forwards changes to a shared audio unit.
 * The generated getters read values_, and the generated setters go through setProperty, which
 * updates the unit and the copy together. Note calls reach the engine through kernel(), a pointer
 * borrowed from internalAU_.
 */
#pragma once
// The framework's polyphonic synth node over the synth unit: fourteen sound properties mirrored
// to the unit (0…5 through its tree, 6…13 straight to the unit), `rampDuration` at address 14, and
// notes handed to the kernel's C interface. `filterEnable` is accepted and unused: the synth has
// no filter switch. Nodes are made with `BRPolyphonicNode::make<BRSynth>(...)`.
#include <array>
#include <memory>

#include "brindle/internals/BRComponent.hpp"
#include "brindle/internals/BRNode.hpp"
#include "brindle/samplers/synth/BRSynthAudioUnit.hpp"

class BRSynth : public BRPolyphonicNode {
public:
    using BRAudioUnitType = BRSynthAudioUnit;
    static constexpr const char* typeName = "BRSynth";
    static const AudioComponentDescription& ComponentDescription();

    // The defaults are the unit's initial values.
    explicit BRSynth(double masterVolume = 1.0, double pitchBend = 0, double vibratoDepth = 0,
                     double filterCutoff = 4.0, double filterStrength = 20.0, double filterResonance = 0,
                     double attackDuration = 0, double decayDuration = 0, double sustainLevel = 1.0,
                     double releaseDuration = 0, bool filterEnable = false, double filterAttackDuration = 0,
                     double filterDecayDuration = 0, double filterSustainLevel = 1.0,
                     double filterReleaseDuration = 0);

    virtual std::shared_ptr<BRSynthAudioUnit> internalAU() const { return internalAU_; }
    virtual void setInternalAU(std::shared_ptr<BRSynthAudioUnit> unit) { internalAU_ = std::move(unit); }

// Makes a getter and setter on one slot of values_. For example, setFilterCutoff(8) becomes
// setProperty(3, 8), and filterCutoff() then returns the stored 8 without asking the unit.
#define BR_NUMBER(name, Name, address)                          \
    virtual double name() const { return values_[address]; } \
    virtual void set##Name(double value) { setProperty(address, value); }
    BR_NUMBER(masterVolume, MasterVolume, 0)
    BR_NUMBER(pitchBend, PitchBend, 1)
    BR_NUMBER(vibratoDepth, VibratoDepth, 2)
    BR_NUMBER(filterCutoff, FilterCutoff, 3)
    BR_NUMBER(filterStrength, FilterStrength, 4)
    BR_NUMBER(filterResonance, FilterResonance, 5)
    BR_NUMBER(attackDuration, AttackDuration, 6)
    BR_NUMBER(decayDuration, DecayDuration, 7)
    BR_NUMBER(sustainLevel, SustainLevel, 8)
    BR_NUMBER(releaseDuration, ReleaseDuration, 9)
    BR_NUMBER(filterAttackDuration, FilterAttackDuration, 10)
    BR_NUMBER(filterDecayDuration, FilterDecayDuration, 11)
    BR_NUMBER(filterSustainLevel, FilterSustainLevel, 12)
    BR_NUMBER(filterReleaseDuration, FilterReleaseDuration, 13)
#undef BR_NUMBER

    virtual double rampDuration() const { return rampDuration_; }
    virtual void setRampDuration(double seconds);

    using BRPolyphonicNode::play;
    // On its own this override would hide any other play overloads of the base; the using
    // declaration above keeps them callable.
    void play(std::uint8_t noteNumber, std::uint8_t velocity, double frequency, std::uint8_t channel) override;
    void stop(std::uint8_t noteNumber) override;
    virtual void silence(std::uint8_t noteNumber);
    virtual void sustainPedal(bool pedalDown);

private:
    // The address indexes values_ unchecked, so it must be 0 to 13; the ramp duration at 14 has
    // its own setter.
    void setProperty(AUParameterAddress address, double value);
    // The pointer is good only while the unit lives, so fetch it for each call instead of keeping
    // it.
    void* kernel() const { return internalAU_ ? internalAU_->dsp() : nullptr; }

    std::shared_ptr<BRSynthAudioUnit> internalAU_;
    // Slot i belongs to address i; addresses from 6 up have no handle.
    std::array<std::shared_ptr<AUParameter>, 6> handles_;
    // The order must match BRSynthParameter and the constructor's initializer list.
    std::array<double, 14> values_{};
    double rampDuration_ = 0;
};
