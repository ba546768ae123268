/*
 * Builds the node from 24 starting values and a parallel list of parameter entries. create() takes
 * the first 19 values from its arguments and fills the last five, the pitch envelope, with
 * constants. parameters() describes the same 24 positions and flags those five, so the two lists
 * have to be changed together.
 */
#pragma once
// PWM filter synth: a band-limited pulse per note, through the voice's envelope and filter, with
// key tracking, filter velocity and a pitch envelope. The pitch envelope is no construction
// argument and is not sent then: the unit keeps its own until a pitch property is written.
// Shares the "pwmb" subtype with the PWM bank.
#include "brindle/generators/BRFilterSynth.hpp"

class BRPWMOscillatorFilterSynth : public BRBankNode<BRPWMOscillatorFilterSynth, BRPWMOscillatorFilterSynthAudioUnit> {
public:
    static constexpr const char* typeName = "BRPWMOscillatorFilterSynth";
    static constexpr const char* subtype = "pwmb";

    BR_POLY_NODE_PROPERTY(pulseWidth, PulseWidth)
    BR_FILTER_SYNTH_STANDARD_PROPERTIES
    BR_POLY_NODE_PROPERTY(filterKeyTracking, FilterKeyTracking)
    BR_POLY_NODE_PROPERTY(filterVelocity, FilterVelocity)
    BR_POLY_NODE_PROPERTY(pitchADSRSemitones, PitchADSRSemitones)
    BR_POLY_NODE_PROPERTY(pitchAttackDuration, PitchAttackDuration)
    BR_POLY_NODE_PROPERTY(pitchDecayDuration, PitchDecayDuration)
    BR_POLY_NODE_PROPERTY(pitchSustainLevel, PitchSustainLevel)
    BR_POLY_NODE_PROPERTY(pitchReleaseDuration, PitchReleaseDuration)

    static std::shared_ptr<BRPWMOscillatorFilterSynth> create(
        double pulseWidth = 0.5, double attackDuration = 0.1, double decayDuration = 0.1, double sustainLevel = 1,
        double releaseDuration = 0.1, double pitchBend = 0, double vibratoDepth = 0, double vibratoRate = 0,
        double filterCutoffFrequency = 22050, double filterResonance = 0, double filterAttackDuration = 0.1,
        double filterDecayDuration = 0.1, double filterSustainLevel = 1, double filterReleaseDuration = 1,
        double filterEnvelopeStrength = 0, double filterKeyTracking = 0, double filterVelocity = 0,
        double filterLFODepth = 0, double filterLFORate = 0) {
        // Positions 0 to 14 are the pulse width, the shared values and the filter up to its
        // envelope strength. Key tracking is 15, filter velocity 16 and the LFO 17 and 18. The
        // closing constants are the node's own starting values for the pitch envelope: semitones 0
        // at position 19, attack 0.1, decay 0.1, sustain 0 and release 0.1 at 23. They keep the
        // list as long as the parameter list, though they are not sent at construction.
        return makeNode(std::vector<double>{pulseWidth,
                                            attackDuration,
                                            decayDuration,
                                            sustainLevel,
                                            releaseDuration,
                                            pitchBend,
                                            vibratoDepth,
                                            vibratoRate,
                                            filterCutoffFrequency,
                                            filterResonance,
                                            filterAttackDuration,
                                            filterDecayDuration,
                                            filterSustainLevel,
                                            filterReleaseDuration,
                                            filterEnvelopeStrength,
                                            filterKeyTracking,
                                            filterVelocity,
                                            filterLFODepth,
                                            filterLFORate,
                                            0,
                                            0.1,
                                            0.1,
                                            0,
                                            0.1});
    }

    // parameters() can be called here because it is static and needs no finished object.
    BRPWMOscillatorFilterSynth(Key, std::vector<double> values) : BRBankNode(parameters(), std::move(values)) {}

private:
    // Joins the pulse width, the common head and this synth's tail into one list, in the order of
    // create()'s values.
    static std::vector<BRBankParameter> parameters() {
        using K = BRFilterSynthDSPKernel;
        // The pulse width address belongs to this synth's kernel class; the tail uses the common
        // kernel K.
        std::vector<BRBankParameter> p{{"pulseWidth", BRPWMOscillatorFilterSynthDSPKernel::pulseWidthAddress}};
        // One named copy supplies both ends of the range inserted below. Its 14 entries have to
        // cover attackDuration to filterEnvelopeStrength, so that the tail begins at position 15.
        auto head = BRFilterSynthParameters::head();
        p.insert(p.end(), head.begin(), head.end());
        // The five pitch entries end in `true, false`, and that marking is what holds them back at
        // construction. An entry added here without the flags would be treated like the filter
        // entries, and the unit's own pitch envelope would be overwritten by the constants from
        // create(). Semitones lead the pitch group, as they do in create().
        p.insert(p.end(), {{"filterKeyTracking", K::filterKeyTrackingAddress},
                           {"filterVelocity", K::filterVelocityAddress},
                           {"filterLFODepth", K::filterLFODepthAddress},
                           {"filterLFORate", K::filterLFORateAddress},
                           {"pitchADSRSemitones", K::pitchADSRSemitonesAddress, true, false},
                           {"pitchAttackDuration", K::pitchAttackDurationAddress, true, false},
                           {"pitchDecayDuration", K::pitchDecayDurationAddress, true, false},
                           {"pitchSustainLevel", K::pitchSustainLevelAddress, true, false},
                           {"pitchReleaseDuration", K::pitchReleaseDurationAddress, true, false}});
        return p;
    }
};
