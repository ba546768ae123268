/*
 * Binds names to kernel parameters for instruments with separate amplitude, filter and pitch
 * envelopes, a vibrato and a filter LFO. The shared names are declared once on a base class, and
 * `BRPolyphonicMemberUnit` joins that base to the kernel of each concrete unit. A unit then adds
 * the parameters of its own source and, if that source reads tables, the messages that fill them.
 */
#pragma once
// The filter synths: instrument units that sound one voice per note number through a Moog-ladder
// filter, with 25 shared parameters and the members' own. Every path (setters, tree, ramps) holds
// the kernel ranges; the tree's published ranges are narrower for some.
#include "brindle/kernels/synths/BRFilterSynthDSPKernel.hpp"
#include "brindle/kernels/synths/BRPolyphonicAudioUnit.hpp"

// A shared name need not have the same effect in every member. The tests hold that key tracking
// opens the filter for PWM and morph but not for the plain oscillator, that the pitch envelope
// bends PWM but not the plain oscillator, and that the morph's vibrato runs at twice the set rate.
// The monophonic and legato flags are stored, yet a chord of three notes still sounds three
// voices.
class BRFilterSynthAudioUnit : public BRPolyphonicAudioUnit {
public:
    using BRPolyphonicAudioUnit::BRPolyphonicAudioUnit;
    using K = BRFilterSynthDSPKernel;

    // Each line yields a getter and a setter, such as `isLegato()` and `setIsLegato()`. Flags are
    // read back as floats, 1 for on and 0 for off.
    BR_POLY_PARAMETER(attackDuration, AttackDuration, K::attackDurationAddress)
    BR_POLY_PARAMETER(decayDuration, DecayDuration, K::decayDurationAddress)
    BR_POLY_PARAMETER(sustainLevel, SustainLevel, K::sustainLevelAddress)
    BR_POLY_PARAMETER(releaseDuration, ReleaseDuration, K::releaseDurationAddress)
    BR_POLY_PARAMETER(pitchBend, PitchBend, K::pitchBendAddress)
    BR_POLY_PARAMETER(vibratoDepth, VibratoDepth, K::vibratoDepthAddress)
    BR_POLY_PARAMETER(vibratoRate, VibratoRate, K::vibratoRateAddress)
    BR_POLY_PARAMETER(filterCutoffFrequency, FilterCutoffFrequency, K::filterCutoffFrequencyAddress)
    BR_POLY_PARAMETER(filterResonance, FilterResonance, K::filterResonanceAddress)
    BR_POLY_PARAMETER(filterAttackDuration, FilterAttackDuration, K::filterAttackDurationAddress)
    BR_POLY_PARAMETER(filterDecayDuration, FilterDecayDuration, K::filterDecayDurationAddress)
    BR_POLY_PARAMETER(filterSustainLevel, FilterSustainLevel, K::filterSustainLevelAddress)
    BR_POLY_PARAMETER(filterReleaseDuration, FilterReleaseDuration, K::filterReleaseDurationAddress)
    BR_POLY_PARAMETER(filterEnvelopeStrength, FilterEnvelopeStrength, K::filterEnvelopeStrengthAddress)
    BR_POLY_PARAMETER(filterKeyTracking, FilterKeyTracking, K::filterKeyTrackingAddress)
    BR_POLY_PARAMETER(filterVelocity, FilterVelocity, K::filterVelocityAddress)
    BR_POLY_PARAMETER(filterLFODepth, FilterLFODepth, K::filterLFODepthAddress)
    BR_POLY_PARAMETER(filterLFORate, FilterLFORate, K::filterLFORateAddress)
    BR_POLY_PARAMETER(pitchADSRSemitones, PitchADSRSemitones, K::pitchADSRSemitonesAddress)
    BR_POLY_PARAMETER(pitchAttackDuration, PitchAttackDuration, K::pitchAttackDurationAddress)
    BR_POLY_PARAMETER(pitchDecayDuration, PitchDecayDuration, K::pitchDecayDurationAddress)
    BR_POLY_PARAMETER(pitchSustainLevel, PitchSustainLevel, K::pitchSustainLevelAddress)
    BR_POLY_PARAMETER(pitchReleaseDuration, PitchReleaseDuration, K::pitchReleaseDurationAddress)
    BR_POLY_PARAMETER(isMonophonic, IsMonophonic, K::isMonophonicAddress)
    BR_POLY_PARAMETER(isLegato, IsLegato, K::isLegatoAddress)
};

class BROscillatorFilterSynthAudioUnit
    : public BRPolyphonicMemberUnit<BRFilterSynthAudioUnit, BROscillatorFilterSynthDSPKernel>,
      public BRSingleWaveformMessages<BROscillatorFilterSynthAudioUnit> {
public:
    using BRPolyphonicMemberUnit::BRPolyphonicMemberUnit;
    // Silences the notes but does not rewind the frame counter: 700 frames, a reset and 512 more
    // read 1212.
    void reset() override { resetKernel(); }
};

// Its level follows velocity linearly, where the other four members square it: velocity 64 sounds
// at 0.5 × 64 / 127 = 0.252 here and at 0.127 there. It has no table to fill.
class BRPWMOscillatorFilterSynthAudioUnit
    : public BRPolyphonicMemberUnit<BRFilterSynthAudioUnit, BRPWMOscillatorFilterSynthDSPKernel> {
public:
    using BRPolyphonicMemberUnit::BRPolyphonicMemberUnit;
    BR_POLY_PARAMETER(pulseWidth, PulseWidth, BRPWMOscillatorFilterSynthDSPKernel::pulseWidthAddress)
};

// Its addresses 19 and 20 are `modulatingMultiplier` and `modulationIndex`; the pitch-envelope
// setters of those addresses do nothing here.
class BRFMOscillatorFilterSynthAudioUnit
    : public BRPolyphonicMemberUnit<BRFilterSynthAudioUnit, BRFMOscillatorFilterSynthDSPKernel>,
      public BRSingleWaveformMessages<BRFMOscillatorFilterSynthAudioUnit> {
public:
    using BRPolyphonicMemberUnit::BRPolyphonicMemberUnit;
    using FM = BRFMOscillatorFilterSynthDSPKernel;
    // The carrier multiplier is at address 18. Set to 3 with the modulation index at 0, it turns a
    // 200 Hz note into 600 Hz.
    BR_POLY_PARAMETER(carrierMultiplier, CarrierMultiplier, FM::carrierMultiplierAddress)
    BR_POLY_PARAMETER(modulatingMultiplier, ModulatingMultiplier, FM::modulatingMultiplierAddress)
    BR_POLY_PARAMETER(modulationIndex, ModulationIndex, FM::modulationIndexAddress)
};

// Like the PWM and FM units it declares no `reset` of its own; the plain and morph units override
// it to call `resetKernel`.
class BRPhaseDistortionOscillatorFilterSynthAudioUnit
    : public BRPolyphonicMemberUnit<BRFilterSynthAudioUnit, BRPhaseDistortionOscillatorFilterSynthDSPKernel>,
      public BRSingleWaveformMessages<BRPhaseDistortionOscillatorFilterSynthAudioUnit> {
public:
    using BRPolyphonicMemberUnit::BRPolyphonicMemberUnit;
    // Takes the address from its own kernel: the bank kernel has a constant of the same name,
    // counted after that family's eight shared parameters.
    BR_POLY_PARAMETER(phaseDistortion, PhaseDistortion,
                      BRPhaseDistortionOscillatorFilterSynthDSPKernel::phaseDistortionAddress)
};

// `setIndex` (0…3) moves the sound from the next segment on, as every other setter does.
class BRMorphingOscillatorFilterSynthAudioUnit
    : public BRPolyphonicMemberUnit<BRFilterSynthAudioUnit, BRMorphingOscillatorFilterSynthDSPKernel>,
      public BRMorphWaveformMessages<BRMorphingOscillatorFilterSynthAudioUnit> {
public:
    using BRPolyphonicMemberUnit::BRPolyphonicMemberUnit;
    // Address 18 here, against 8 in the morphing bank. A value of 3 set through the tree reaches
    // the fourth table.
    BR_POLY_PARAMETER(index, Index, BRMorphingOscillatorFilterSynthDSPKernel::indexAddress)
    void reset() override { resetKernel(); }
};
