/*
 * Gives the oscillator banks a named setter and getter for each kernel parameter. The shared names
 * sit on one base class, and every concrete unit is built by `BRPolyphonicMemberUnit` from that
 * base and its own kernel type. Addresses come from the kernel classes, so a name here and the
 * value a voice reads there stay tied together.
 */
#pragma once
// The oscillator banks: music-device units that sound one voice per note number, with the eight
// shared parameters (envelope, pitch bend, vibrato, detuning offset) and the members' own. The
// direct `setPitchBend` holds ±48 semitones where the tree and ramps hold ±24.
#include "brindle/kernels/synths/BRBankDSPKernel.hpp"
#include "brindle/kernels/synths/BRPolyphonicAudioUnit.hpp"

class BRBankAudioUnit : public BRPolyphonicAudioUnit {
public:
    using BRPolyphonicAudioUnit::BRPolyphonicAudioUnit;
    using K = BRBankDSPKernel;

    // A voice copies the four envelope values at the start of each run, so a change also reaches
    // notes that are already sounding.
    BR_POLY_PARAMETER(attackDuration, AttackDuration, K::attackDurationAddress)
    BR_POLY_PARAMETER(decayDuration, DecayDuration, K::decayDurationAddress)
    BR_POLY_PARAMETER(sustainLevel, SustainLevel, K::sustainLevelAddress)
    BR_POLY_PARAMETER(releaseDuration, ReleaseDuration, K::releaseDurationAddress)
    BR_POLY_PARAMETER(pitchBend, PitchBend, K::pitchBendAddress)
    BR_POLY_PARAMETER(vibratoDepth, VibratoDepth, K::vibratoDepthAddress)
    BR_POLY_PARAMETER(vibratoRate, VibratoRate, K::vibratoRateAddress)
    BR_POLY_PARAMETER(detuningOffset, DetuningOffset, K::detuningOffsetAddress)
};

class BROscillatorBankAudioUnit : public BRPolyphonicMemberUnit<BRBankAudioUnit, BROscillatorBankDSPKernel>,
                                  public BRSingleWaveformMessages<BROscillatorBankAudioUnit> {
public:
    using BRPolyphonicMemberUnit::BRPolyphonicMemberUnit;
    // After a reset no note is active, but the kernel's frame counter goes on from where it was.
    void reset() override { resetKernel(); }
};

// The one bank without waveform messages: its pulse needs no table to be filled first.
class BRPWMOscillatorBankAudioUnit : public BRPolyphonicMemberUnit<BRBankAudioUnit, BRPWMOscillatorBankDSPKernel> {
public:
    using BRPolyphonicMemberUnit::BRPolyphonicMemberUnit;
    // Address 8 follows the shared eight and means something else in the other members, so an
    // address is meaningful only together with its unit.
    BR_POLY_PARAMETER(pulseWidth, PulseWidth, BRPWMOscillatorBankDSPKernel::pulseWidthAddress)
};

class BRFMOscillatorBankAudioUnit : public BRPolyphonicMemberUnit<BRBankAudioUnit, BRFMOscillatorBankDSPKernel>,
                                    public BRSingleWaveformMessages<BRFMOscillatorBankAudioUnit> {
public:
    using BRPolyphonicMemberUnit::BRPolyphonicMemberUnit;
    using FM = BRFMOscillatorBankDSPKernel;
    // With the modulation index at 0, a carrier multiplier of 2 turns a 200 Hz note into 400 Hz.
    BR_POLY_PARAMETER(carrierMultiplier, CarrierMultiplier, FM::carrierMultiplierAddress)
    BR_POLY_PARAMETER(modulatingMultiplier, ModulatingMultiplier, FM::modulatingMultiplierAddress)
    BR_POLY_PARAMETER(modulationIndex, ModulationIndex, FM::modulationIndexAddress)
};

// `setIndex` (0…3) moves the sound from the next segment on, as every other setter does.
class BRMorphingOscillatorBankAudioUnit
    : public BRPolyphonicMemberUnit<BRBankAudioUnit, BRMorphingOscillatorBankDSPKernel>,
      public BRMorphWaveformMessages<BRMorphingOscillatorBankAudioUnit> {
public:
    using BRPolyphonicMemberUnit::BRPolyphonicMemberUnit;
    // Whole values select one of the four tables; values between them blend the two neighbours.
    BR_POLY_PARAMETER(index, Index, BRMorphingOscillatorBankDSPKernel::indexAddress)
    void reset() override { resetKernel(); }
};

class BRPhaseDistortionOscillatorBankAudioUnit
    : public BRPolyphonicMemberUnit<BRBankAudioUnit, BRPhaseDistortionOscillatorBankDSPKernel>,
      public BRSingleWaveformMessages<BRPhaseDistortionOscillatorBankAudioUnit> {
public:
    using BRPolyphonicMemberUnit::BRPolyphonicMemberUnit;
    // Changes the shape of the cycle but not its length, so the pitch stays.
    BR_POLY_PARAMETER(phaseDistortion, PhaseDistortion, BRPhaseDistortionOscillatorBankDSPKernel::phaseDistortionAddress)
};
