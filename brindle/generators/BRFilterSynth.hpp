#pragma once
// What the filter synths share beyond the bank frame: their parameter lists and properties. Each
// voice runs its oscillator through an amplitude envelope and a resonant low-pass filter with its
// own envelope and LFO.
#include "brindle/generators/BRBankNode.hpp"
#include "brindle/kernels/synths/BRFilterSynthAudioUnit.hpp"

struct BRFilterSynthParameters {
    using K = BRFilterSynthDSPKernel;
    // The amplitude envelope, bend, vibrato and filter rows up to the envelope strength.
    static std::vector<BRBankParameter> head();
    // The sixteen of the oscillator and FM members, after the member's own.
    static std::vector<BRBankParameter> standard(std::vector<BRBankParameter> own);
    // The node defaults of those sixteen, in order.
    static std::vector<double> standardDefaults() {
        return {0.1, 0.1, 1, 0.1, 0, 0, 0, 22050, 0, 0.1, 0.1, 1, 1, 0, 0, 0};
    }
};

#define BR_FILTER_SYNTH_STANDARD_PROPERTIES                                  \
    BR_BANK_SHARED_PROPERTIES                                                \
    BR_POLY_NODE_PROPERTY(filterCutoffFrequency, FilterCutoffFrequency)      \
    BR_POLY_NODE_PROPERTY(filterResonance, FilterResonance)                  \
    BR_POLY_NODE_PROPERTY(filterAttackDuration, FilterAttackDuration)        \
    BR_POLY_NODE_PROPERTY(filterDecayDuration, FilterDecayDuration)          \
    BR_POLY_NODE_PROPERTY(filterSustainLevel, FilterSustainLevel)            \
    BR_POLY_NODE_PROPERTY(filterReleaseDuration, FilterReleaseDuration)      \
    BR_POLY_NODE_PROPERTY(filterEnvelopeStrength, FilterEnvelopeStrength)    \
    BR_POLY_NODE_PROPERTY(filterLFODepth, FilterLFODepth)                    \
    BR_POLY_NODE_PROPERTY(filterLFORate, FilterLFORate)

// The sixteen as arguments of `create`, with the node defaults.
#define BR_FILTER_SYNTH_STANDARD_ARGUMENTS                                                                  \
    double attackDuration = 0.1, double decayDuration = 0.1, double sustainLevel = 1,                       \
           double releaseDuration = 0.1, double pitchBend = 0, double vibratoDepth = 0,                     \
           double vibratoRate = 0, double filterCutoffFrequency = 22050, double filterResonance = 0,        \
           double filterAttackDuration = 0.1, double filterDecayDuration = 0.1,                             \
           double filterSustainLevel = 1, double filterReleaseDuration = 1,                                 \
           double filterEnvelopeStrength = 0, double filterLFODepth = 0, double filterLFORate = 0
#define BR_FILTER_SYNTH_STANDARD_VALUES                                                                   \
    attackDuration, decayDuration, sustainLevel, releaseDuration, pitchBend, vibratoDepth, vibratoRate,    \
        filterCutoffFrequency, filterResonance, filterAttackDuration, filterDecayDuration,                  \
        filterSustainLevel, filterReleaseDuration, filterEnvelopeStrength, filterLFODepth, filterLFORate
