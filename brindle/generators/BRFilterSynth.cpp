/*
 * Builds the name and address lists that filter synth nodes hand to their bank base; values are
 * matched to rows by position, so the row order has to agree with standardDefaults() and the
 * argument macros.
 */
#include "brindle/generators/BRFilterSynth.hpp"

std::vector<BRBankParameter> BRFilterSynthParameters::head() {
    return {{"attackDuration", K::attackDurationAddress},
            {"decayDuration", K::decayDurationAddress},
            {"sustainLevel", K::sustainLevelAddress},
            {"releaseDuration", K::releaseDurationAddress},
            {"pitchBend", K::pitchBendAddress},
            {"vibratoDepth", K::vibratoDepthAddress},
            {"vibratoRate", K::vibratoRateAddress},
            {"filterCutoffFrequency", K::filterCutoffFrequencyAddress},
            {"filterResonance", K::filterResonanceAddress},
            {"filterAttackDuration", K::filterAttackDurationAddress},
            {"filterDecayDuration", K::filterDecayDurationAddress},
            {"filterSustainLevel", K::filterSustainLevelAddress},
            {"filterReleaseDuration", K::filterReleaseDurationAddress},
            {"filterEnvelopeStrength", K::filterEnvelopeStrengthAddress}};
}

std::vector<BRBankParameter> BRFilterSynthParameters::standard(std::vector<BRBankParameter> own) {
    // head() gives 14 rows and the LFO pair makes 16; behind the three own rows of the FM synth
    // that is a list of 19, own rows first.
    auto h = head();
    own.insert(own.end(), h.begin(), h.end());
    own.insert(own.end(), {{"filterLFODepth", K::filterLFODepthAddress}, {"filterLFORate", K::filterLFORateAddress}});
    return own;
}
