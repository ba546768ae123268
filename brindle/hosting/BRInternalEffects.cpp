/*
 * Builds the framework's own effects from their names and keeps the shared list of those names. A
 * static table maps each name to a function that creates the node with preset settings;
 * createInternalEffect looks the name up, builds the node, starts it where it can be started, and
 * hands back only an audio unit. The list is separate from the table and is read and sorted under
 * one mutex. A name needs an entry in the table to be built and one in the list to be listed;
 * BRCompressor is in the table alone.
 */
#include "brindle/hosting/BRAudioUnitManager.hpp"

#include <functional>
#include <map>

#include "brindle/effects/delay/BRDelay.hpp"
#include "brindle/effects/delay/BRStereoDelay.hpp"
#include "brindle/effects/delay/BRVariableDelay.hpp"
#include "brindle/effects/distortion/BRBitCrusher.hpp"
#include "brindle/effects/distortion/BRClipper.hpp"
#include "brindle/effects/distortion/BRDecimator.hpp"
#include "brindle/effects/distortion/BRDistortion.hpp"
#include "brindle/effects/distortion/BRRingModulator.hpp"
#include "brindle/effects/distortion/BRTanhDistortion.hpp"
#include "brindle/effects/dynamics/BRCompressor.hpp"
#include "brindle/effects/dynamics/BRDynamicRangeCompressor.hpp"
#include "brindle/effects/dynamics/BRMixerShapedEffect.hpp"
#include "brindle/effects/dynamics/BRPeakLimiter.hpp"
#include "brindle/effects/guitar/BRAutoWah.hpp"
#include "brindle/effects/guitar/BRDynaRageCompressor.hpp"
#include "brindle/effects/guitar/BRRhinoGuitarProcessor.hpp"
#include "brindle/effects/mixing/BRBooster.hpp"
#include "brindle/effects/mixing/BRPanner.hpp"
#include "brindle/effects/modulation/BRAmplitudeEnvelope.hpp"
#include "brindle/effects/modulation/BRChorus.hpp"
#include "brindle/effects/modulation/BRFlanger.hpp"
#include "brindle/effects/modulation/BRPhaser.hpp"
#include "brindle/effects/modulation/BRTremolo.hpp"
#include "brindle/effects/pitch/BRPitchShifter.hpp"
#include "brindle/effects/pitch/BRTimePitch.hpp"
#include "brindle/effects/pitch/BRVariSpeed.hpp"
#include "brindle/effects/reverb/BRChowningReverb.hpp"
#include "brindle/effects/reverb/BRCombFilterReverb.hpp"
#include "brindle/effects/reverb/BRCostelloReverb.hpp"
#include "brindle/effects/reverb/BRFlatFrequencyResponseReverb.hpp"
#include "brindle/effects/reverb/BRZitaReverb.hpp"
#include "brindle/filters/BRBandPassButterworthFilter.hpp"
#include "brindle/filters/BRBandRejectButterworthFilter.hpp"
#include "brindle/filters/BRDCBlock.hpp"
#include "brindle/filters/BREqualizerFilter.hpp"
#include "brindle/filters/BRFormantFilter.hpp"
#include "brindle/filters/BRHighPassButterworthFilter.hpp"
#include "brindle/filters/BRHighPassFilter.hpp"
#include "brindle/filters/BRHighShelfFilter.hpp"
#include "brindle/filters/BRHighShelfParametricEqualizerFilter.hpp"
#include "brindle/filters/BRKorgLowPassFilter.hpp"
#include "brindle/filters/BRLowPassButterworthFilter.hpp"
#include "brindle/filters/BRLowPassFilter.hpp"
#include "brindle/filters/BRLowShelfFilter.hpp"
#include "brindle/filters/BRLowShelfParametricEqualizerFilter.hpp"
#include "brindle/filters/BRModalResonanceFilter.hpp"
#include "brindle/filters/BRMoogLadder.hpp"
#include "brindle/filters/BRPeakingParametricEqualizerFilter.hpp"
#include "brindle/filters/BRResonantFilter.hpp"
#include "brindle/filters/BRRolandTB303Filter.hpp"
#include "brindle/filters/BRStringResonator.hpp"
#include "brindle/filters/BRThreePoleLowpassFilter.hpp"
#include "brindle/filters/BRToneComplementFilter.hpp"
#include "brindle/filters/BRToneFilter.hpp"
#include "brindle/internals/BRFader.hpp"
#include "brindle/tables/BRTable.hpp"

namespace {
// The framework's effects under their class names, with the settings they come with when a
// manager builds one by name. Nothing is connected to them.
using Factory = std::function<std::shared_ptr<BRNode>()>;

// The table is created on the first call, which C++ guarantees to happen once even when several
// threads arrive together. It is const from then on, so lookups take no lock.
const std::map<std::string, Factory>& factories() {
    // An entry only describes how to build a node: nothing is created until its function is
    // called, and each call asks for another node. The keys are compared exactly, upper and lower
    // case included.
    static const std::map<std::string, Factory> table = {
        {"BRLowShelfFilter", [] { return BRLowShelfFilter::create(nullptr, 80, 0); }},
        {"BRLowPassFilter", [] { return BRLowPassFilter::create(nullptr, 6900, 0); }},
        {"BRHighShelfFilter", [] { return BRHighShelfFilter::create(nullptr, 10000, 0); }},
        {"BRHighPassFilter", [] { return BRHighPassFilter::create(nullptr, 6900, 0); }},
        {"BRDecimator", [] { return BRDecimator::create(nullptr, 0.5, 0, 1); }},
        {"BRDistortion",
         [] {
             // The arguments are matched by position alone and are all plain numbers after the
             // first, so a swapped pair would still compile; keep them in step with create when
             // its parameters change.
             return BRDistortion::create(nullptr, 0.1, 1, 0.5, 0.5, 0, 0.5, 0.5, 0.5, 0.5, 0.5, 100, 100, 0.5, 0, -6,
                                         0.5);
         }},
        {"BRDelay", [] { return BRDelay::create(nullptr, 1, 0.5, 15000, 0.5); }},
        {"BRStereoDelay",
         [] { return BRStereoDelay::create(nullptr, BRStereoDelay::timeRange().upperBound, 0, 0, 0.5, false); }},
        {"BRVariableDelay", [] { return BRVariableDelay::create(nullptr, 0, 0); }},
        {"BRChorus",
         [] {
             // These settings are read from the class when the effect is built, so a change to its
             // defaults carries over to here without an edit.
             return BRChorus::create(nullptr, BRChorus::defaultFrequency(), BRChorus::defaultDepth(),
                                     BRChorus::defaultFeedback(), BRChorus::defaultDryWetMix(), 0);
         }},
        {"BRCompressor", [] { return BRCompressor::create(nullptr, -20, 5, 0.001, 0.05, 0); }},
        {"BRFlanger",
         [] {
             return BRFlanger::create(nullptr, BRFlanger::defaultFrequency(), BRFlanger::defaultDepth(),
                                      BRFlanger::defaultFeedback(), BRFlanger::defaultDryWetMix());
         }},
        {"BRBitCrusher", [] { return BRBitCrusher::create(nullptr, 8, 10000); }},
        {"BRClipper", [] { return BRClipper::create(nullptr, 1); }},
        {"BRRingModulator", [] { return BRRingModulator::create(nullptr, 100, 100, 0.5, 1); }},
        {"BRDynamicRangeCompressor", [] { return BRDynamicRangeCompressor::create(nullptr, 1, 0, 0.1, 0.1); }},
        {"BRDynaRageCompressor", [] { return BRDynaRageCompressor::create(nullptr, 1, 0, 0.1, 0.1, 0.1, true); }},
        {"BRAmplitudeEnvelope", [] { return BRAmplitudeEnvelope::create(nullptr, 0.1, 0.1, 1, 0.1); }},
        {"BRTremolo",
         [] {
             // A new table is made for every tremolo, so no two units built here are given the
             // same one.
             return BRTremolo::create(nullptr, 10, 1, std::make_shared<BRTable>(BRTableType::positiveSine, 0.0f, 4096));
         }},
        {"BRAutoWah", [] { return BRAutoWah::create(nullptr, 0, 1, 0.1); }},
        {"BRBandPassButterworthFilter", [] { return BRBandPassButterworthFilter::create(nullptr, 2000, 100); }},
        {"BRBandRejectButterworthFilter", [] { return BRBandRejectButterworthFilter::create(nullptr, 3000, 2000); }},
        {"BRDCBlock", [] { return BRDCBlock::create(nullptr); }},
        {"BREqualizerFilter", [] { return BREqualizerFilter::create(nullptr, 1000, 100, 10); }},
        {"BRFormantFilter", [] { return BRFormantFilter::create(nullptr, 1000, 0.007, 0.04); }},
        {"BRHighPassButterworthFilter", [] { return BRHighPassButterworthFilter::create(nullptr, 500); }},
        {"BRHighShelfParametricEqualizerFilter",
         [] { return BRHighShelfParametricEqualizerFilter::create(nullptr, 1000, 1, 0.707); }},
        {"BRKorgLowPassFilter", [] { return BRKorgLowPassFilter::create(nullptr, 1000, 1, 0); }},
        {"BRLowPassButterworthFilter", [] { return BRLowPassButterworthFilter::create(nullptr, 1000); }},
        {"BRLowShelfParametricEqualizerFilter",
         [] { return BRLowShelfParametricEqualizerFilter::create(nullptr, 1000, 1, 0.707); }},
        {"BRModalResonanceFilter", [] { return BRModalResonanceFilter::create(nullptr, 500, 50); }},
        {"BRMoogLadder", [] { return BRMoogLadder::create(nullptr, 1000, 0.5); }},
        {"BRPanner", [] { return BRPanner::create(nullptr, 0); }},
        {"BRPeakingParametricEqualizerFilter",
         [] { return BRPeakingParametricEqualizerFilter::create(nullptr, 1000, 1, 0.707); }},
        {"BRPeakLimiter", [] { return BRPeakLimiter::create(nullptr); }},
        {"BRResonantFilter", [] { return BRResonantFilter::create(nullptr, 4000, 1000); }},
        {"BRRolandTB303Filter", [] { return BRRolandTB303Filter::create(nullptr, 500, 0.5, 2, 0.5); }},
        {"BRStringResonator", [] { return BRStringResonator::create(nullptr, 100, 0.95); }},
        {"BRThreePoleLowpassFilter", [] { return BRThreePoleLowpassFilter::create(nullptr, 0.5, 1500, 0.5); }},
        {"BRToneComplementFilter", [] { return BRToneComplementFilter::create(nullptr, 1000); }},
        {"BRToneFilter", [] { return BRToneFilter::create(nullptr, 1000); }},
        {"BRRhinoGuitarProcessor", [] { return BRRhinoGuitarProcessor::create(nullptr, 5, 0.7, 0, 0, 0, 1); }},
        {"BRPhaser", [] { return BRPhaser::create(nullptr, 100, 800, 1000, 1.5, 1, 1, 0, 0, 30); }},
        {"BRPitchShifter", [] { return BRPitchShifter::create(nullptr, 0, 1024, 512); }},
        {"BRChowningReverb", [] { return BRChowningReverb::create(nullptr); }},
        {"BRCombFilterReverb", [] { return BRCombFilterReverb::create(nullptr, 1, 0.1); }},
        {"BRCostelloReverb", [] { return BRCostelloReverb::create(nullptr, 0.6, 4000); }},
        {"BRFlatFrequencyResponseReverb", [] { return BRFlatFrequencyResponseReverb::create(nullptr, 0.5, 0.1); }},
        {"BRZitaReverb",
         [] { return BRZitaReverb::create(nullptr, 60, 200, 3, 2, 6000, 315, 0, 1500, 0, 1); }},
        {"BRBooster", [] { return BRBooster::create(nullptr, 1); }},
        {"BRFader", [] { return BRFader::create(nullptr, 1, 1, 0, 0); }},
        {"BRTanhDistortion", [] { return BRTanhDistortion::create(nullptr, 2, 0.5, 0, 0); }},
        {"BRTimePitch", [] { return BRTimePitch::create(nullptr, 1, 0, 8); }},
        {"BRVariSpeed", [] { return BRVariSpeed::create(nullptr, 1); }},
    };
    return table;
}

// Replaces every occurrence from left to right and doesn't look again at text it has put in. The
// search text must not be empty: an empty string is found at every position, so the loop would
// never end.
std::string replacingAll(std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text. "Local BRLocal BRPhaser" first becomes "BRLocal
    // BRPhaser"; the search resumes at 2, finds the second match there and leaves "BRBRPhaser".
    // Resuming at the match itself could loop for ever if the new text contained the old.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}
}  // namespace

// Hands out the list itself, not a copy, so the caller must hold internalAudioUnitsMutex for as
// long as it uses the reference.
std::vector<std::string>& BRAudioUnitManager::internalAudioUnitsStorage() {
    // Written in alphabetical order without regard to case, which differs from the order after
    // sortInternalAudioUnits: there "BRDynaRageCompressor" moves before
    // "BRDynamicRangeCompressor", since 'R' (82) is below 'm' (109). Each of the 53 names has a
    // factory in the table above.
    static std::vector<std::string> names = {
        "BRAmplitudeEnvelope", "BRAutoWah", "BRBandPassButterworthFilter", "BRBandRejectButterworthFilter",
        "BRBitCrusher", "BRBooster", "BRChorus", "BRChowningReverb", "BRClipper", "BRCombFilterReverb",
        "BRCostelloReverb", "BRDCBlock", "BRDecimator", "BRDelay", "BRDistortion", "BRDynamicRangeCompressor",
        "BRDynaRageCompressor", "BREqualizerFilter", "BRFader", "BRFlanger", "BRFlatFrequencyResponseReverb",
        "BRFormantFilter", "BRHighPassButterworthFilter", "BRHighPassFilter", "BRHighShelfFilter",
        "BRHighShelfParametricEqualizerFilter", "BRKorgLowPassFilter", "BRLowPassButterworthFilter",
        "BRLowPassFilter", "BRLowShelfFilter", "BRLowShelfParametricEqualizerFilter", "BRModalResonanceFilter",
        "BRMoogLadder", "BRPanner", "BRPeakingParametricEqualizerFilter", "BRPeakLimiter", "BRPhaser",
        "BRPitchShifter", "BRResonantFilter", "BRRhinoGuitarProcessor", "BRRingModulator", "BRRolandTB303Filter",
        "BRStereoDelay", "BRStringResonator", "BRTanhDistortion", "BRThreePoleLowpassFilter", "BRTimePitch",
        "BRToneComplementFilter", "BRToneFilter", "BRTremolo", "BRVariableDelay", "BRVariSpeed", "BRZitaReverb",
    };
    return names;
}

// Guards the contents of the list, not its creation. It isn't recursive: a function that holds it
// must not call internalAudioUnits or sortInternalAudioUnits, which lock it again.
std::mutex& BRAudioUnitManager::internalAudioUnitsMutex() {
    static std::mutex mutex;
    return mutex;
}

// Returns a copy made while the lock is held, since the guard is released only after the return
// value has been built. A later sort therefore doesn't disturb a list that a caller is walking
// through.
std::vector<std::string> BRAudioUnitManager::internalAudioUnits() {
    std::lock_guard lock(internalAudioUnitsMutex());
    return internalAudioUnitsStorage();
}

// Sorts in place by character code, so capitals come before small letters. Repeating it on a
// sorted list changes nothing, so several managers may each ask for it.
void BRAudioUnitManager::sortInternalAudioUnits() {
    std::lock_guard lock(internalAudioUnitsMutex());
    auto& names = internalAudioUnitsStorage();
    std::sort(names.begin(), names.end());
}

// Returns a unit with nothing connected to it, or null when the name is unknown or the node yields
// no unit. The caller never gets the node, so everything that needs the node has to happen in
// here.
std::shared_ptr<AVAudioUnit> BRAudioUnitManager::createInternalEffect(const std::string& name) {
    // A name may carry the prefix "Local ": "Local BRDelay" is looked up as "BRDelay". The prefix
    // goes only where "BR" follows it, so "Local Phaser" stays as it is and isn't found.
    const auto found = factories().find(replacingAll(name, "Local BR", "BR"));
    if (found == factories().end()) return nullptr;
    auto node = found->second();
    if (!node) return nullptr;
    // The cast gives null for nodes that can't be started, and they are passed on as built.
    if (auto* toggleable = dynamic_cast<BRToggleable*>(node.get())) toggleable->start();
    if (auto unit = node->avAudioUnit()) return unit;
    // A node around a platform unit has no unit of its own: hand over the platform unit, set as
    // built, and take the node's mixers out of the engine since nobody keeps the node.
    if (auto shaped = std::dynamic_pointer_cast<BRMixerShapedEffect>(node)) {
        // The pointer is copied before the node is detached and dropped; this copy keeps the
        // platform unit alive once the node is gone.
        std::shared_ptr<AVAudioUnit> unit = shaped->internalEffect();
        shaped->detach();
        return unit;
    }
    return nullptr;
}
