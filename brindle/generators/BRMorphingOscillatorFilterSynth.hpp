/*
 * Builds a filter synth node from two parallel lists, the 25 starting values in create() and the
 * parameter entries in parameters(). The constructor hands both to the four-table base together
 * with the tables. Nothing in either list refers to the other, so their order is the contract
 * between them: a property added, removed or moved in one must be treated the same way in the
 * other, or later values reach the wrong addresses.
 */
#pragma once
// Morphing filter synth: a morphing oscillator per note over four tables, through the voice's
// envelope and filter, with key tracking, a pitch envelope and the mono and legato switches.
// `filterKeyTracking` written before the unit is set up is only stored: the unit keeps the value
// it was made with until a write after set-up. Shares the "morb" subtype with the morphing bank.
#include "brindle/generators/BRFilterSynth.hpp"

class BRMorphingOscillatorFilterSynth
    : public BRFourTableBankNode<BRMorphingOscillatorFilterSynth, BRMorphingOscillatorFilterSynthAudioUnit> {
public:
    static constexpr const char* typeName = "BRMorphingOscillatorFilterSynth";
    static constexpr const char* subtype = "morb";

    BR_POLY_NODE_PROPERTY(index, Index)
    BR_FILTER_SYNTH_STANDARD_PROPERTIES
    BR_POLY_NODE_PROPERTY(filterKeyTracking, FilterKeyTracking)
    BR_POLY_NODE_PROPERTY(pitchAttackDuration, PitchAttackDuration)
    BR_POLY_NODE_PROPERTY(pitchDecayDuration, PitchDecayDuration)
    BR_POLY_NODE_PROPERTY(pitchSustainLevel, PitchSustainLevel)
    BR_POLY_NODE_PROPERTY(pitchReleaseDuration, PitchReleaseDuration)
    BR_POLY_NODE_PROPERTY(pitchADSRSemitones, PitchADSRSemitones)
    BR_POLY_NODE_PROPERTY(isMonophonic, IsMonophonic)
    BR_POLY_NODE_PROPERTY(isLegato, IsLegato)

    static std::shared_ptr<BRMorphingOscillatorFilterSynth> create(
        std::vector<BRTable> waveformArray = BRDefaultFourTables(), double index = 0, double attackDuration = 0.1,
        double decayDuration = 0.1, double sustainLevel = 1, double releaseDuration = 0.1, double pitchBend = 0,
        double vibratoDepth = 0, double vibratoRate = 0, double filterCutoffFrequency = 22050,
        double filterResonance = 0, double filterAttackDuration = 0.1, double filterDecayDuration = 0.1,
        double filterSustainLevel = 1, double filterReleaseDuration = 1, double filterEnvelopeStrength = 0,
        double filterKeyTracking = 0, double filterLFODepth = 0, double filterLFORate = 0,
        double pitchAttackDuration = 0.001, double pitchDecayDuration = 0.001, double pitchSustainLevel = 0,
        double pitchReleaseDuration = 0.01, double pitchADSRSemitones = 0, double isMonophonic = 0,
        double isLegato = 0) {
        // Order by position, counting from 0: index is 0, the amplitude envelope, bend and vibrato
        // take 1 to 7, the filter's cutoff, resonance, envelope and strength 8 to 14, key tracking
        // 15, the filter LFO 16 and 17, the pitch envelope 18 to 22, and the two switches 23 and
        // 24. The switches travel as doubles like the rest, because the list holds one type.
        return makeNode(std::move(waveformArray),
                        std::vector<double>{index,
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
                                            filterLFODepth,
                                            filterLFORate,
                                            pitchAttackDuration,
                                            pitchDecayDuration,
                                            pitchSustainLevel,
                                            pitchReleaseDuration,
                                            pitchADSRSemitones,
                                            isMonophonic,
                                            isLegato});
    }
    void reset() {
        // The node can exist without a unit, and then there is nothing to reset.
        if (internalAU()) internalAU()->reset();
    }

    // The values are moved on unchanged; no range or count is checked at this point.
    BRMorphingOscillatorFilterSynth(Key, std::vector<BRTable> waveformArray, std::vector<double> values)
        : BRFourTableBankNode(parameters(), std::move(values), std::move(waveformArray)) {}

private:
    // Gives the parameter entries in the order of create()'s values. It is static because the
    // constructor calls it while building the base's arguments, before the object's own base
    // exists.
    static std::vector<BRBankParameter> parameters() {
        using K = BRFilterSynthDSPKernel;
        // `index` comes from this synth's own kernel class, while the entries appended below take
        // their addresses from the common filter synth kernel K.
        std::vector<BRBankParameter> p{{"index", BRMorphingOscillatorFilterSynthDSPKernel::indexAddress}};
        // Kept in a named variable so that begin() and end() below belong to the same container.
        // For the lists to line up, it has to hold the 14 entries from attackDuration to
        // filterEnvelopeStrength, positions 1 to 14.
        auto head = BRFilterSynthParameters::head();
        p.insert(p.end(), head.begin(), head.end());
        // The tail starts at position 15 with key tracking. That entry alone carries a `false`,
        // matching its special treatment before set-up; dropping the flag would make it an
        // ordinary parameter like its neighbours. Here the pitch envelope's times and level come
        // before its semitones, whereas the PWM filter synth puts the semitones first, so the
        // tails of the two synths can't be swapped.
        p.insert(p.end(), {{"filterKeyTracking", K::filterKeyTrackingAddress, false},
                           {"filterLFODepth", K::filterLFODepthAddress},
                           {"filterLFORate", K::filterLFORateAddress},
                           {"pitchAttackDuration", K::pitchAttackDurationAddress},
                           {"pitchDecayDuration", K::pitchDecayDurationAddress},
                           {"pitchSustainLevel", K::pitchSustainLevelAddress},
                           {"pitchReleaseDuration", K::pitchReleaseDurationAddress},
                           {"pitchADSRSemitones", K::pitchADSRSemitonesAddress},
                           {"isMonophonic", K::isMonophonicAddress},
                           {"isLegato", K::isLegatoAddress}});
        return p;
    }
};
