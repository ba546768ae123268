/*
 * Builds the unit's kernel and parameter tree, the latter from one table, and passes note calls to
 * the kernel's C functions. The constructor creates the kernel, turns the rows into parameters
 * numbered by position, installs the tree and then writes the initial values. Reordering the rows
 * therefore renumbers the parameters and breaks the match with BRSynthParameter.
 */
#include "brindle/samplers/synth/BRSynthAudioUnit.hpp"

#include "brindle/internals/AUParameterExt.hpp"
#include "brindle/samplers/synth/BRSynthDSP.hpp"

namespace {

// For the six settings that the kernel ramps.
constexpr AudioUnitParameterOptions ramps =
    kAudioUnitParameterFlag_IsReadable | kAudioUnitParameterFlag_IsWritable | kAudioUnitParameterFlag_CanRamp;
// For the eight envelope settings, which the kernel applies without a ramp.
constexpr AudioUnitParameterOptions plain = kAudioUnitParameterFlag_IsReadable | kAudioUnitParameterFlag_IsWritable;
using U = AudioUnitParameterUnit;

// Rows are filled by position, and min, max and initial share a type, so swapping two of them
// would still compile.
struct Row {
    const char* identifier;
    const char* name;
    AudioUnitParameterUnit unit;
    AudioUnitParameterOptions flags;
    AUValue min, max, initial;
};

// By address.
const Row rows[] = {
    {"masterVolume", "Master Volume", U::Generic, ramps, 0, 1, 1},
    {"pitchBend", "Pitch Offset (semitones)", U::RelativeSemiTones, ramps, -1000, 1000, 0},
    {"vibratoDepth", "Vibrato amount (semitones)", U::RelativeSemiTones, ramps, 0, 24, 0},
    {"filterCutoff", "Filter cutoff (harmonic))", U::Ratio, ramps, 1, 1000, 4},
    {"filterStrength", "Filter EG strength", U::Ratio, ramps, 0, 1000, 20},
    {"filterResonance", "Filter resonance (dB))", U::Decibels, ramps, -20, 20, 0},
    {"attackDuration", "Amplitude Attack duration (seconds)", U::Seconds, plain, 0, 1000, 0},
    {"decayDuration", "Amplitude Decay duration (seconds)", U::Seconds, plain, 0, 1000, 0},
    {"sustainLevel", "Amplitude Sustain level (fraction)", U::Generic, plain, 0, 1, 1},
    {"releaseDuration", "Amplitude Release duration (seconds)", U::Seconds, plain, 0, 1000, 0},
    {"filterAttackDuration", "Filter Attack duration (seconds)", U::Seconds, plain, 0, 1000, 0},
    {"filterDecayDuration", "Filter Decay duration (seconds)", U::Seconds, plain, 0, 1000, 0},
    {"filterSustainLevel", "Filter Sustain level (fraction)", U::Generic, plain, 0, 1, 1},
    {"filterReleaseDuration", "Filter Release duration (seconds)", U::Seconds, plain, 0, 1000, 0},
};

}  // namespace

BRSynthAudioUnit::BRSynthAudioUnit(const AudioComponentDescription& desc, AudioComponentInstantiationOptions options)
    : BRGeneratorAudioUnitBase(desc, options, true) {
    // Called in this constructor's body, where virtual calls already reach this class's overrides;
    // from the base constructor they would not.
    createKernel();
    std::vector<std::shared_ptr<AUParameterNode>> children;
    AUParameterAddress address = 0;
    // The counter gives masterVolume 0 and filterReleaseDuration 13, the numbers the node and the
    // kernel use.
    for (const Row& r : rows)
        children.push_back(
            AUParameterExt::parameterWithIdentifier(r.identifier, r.name, address++, r.min, r.max, r.unit, r.flags));
    setParameterTree(AUParameterTreeExt::treeWithChildren(children));
    // children and rows share an index. The cast is unchecked and holds because the loop above
    // adds parameters and no groups.
    for (std::size_t i = 0; i < children.size(); ++i)
        std::static_pointer_cast<AUParameter>(children[i])->setValue(rows[i].initial);
}

// The factory ignores both arguments; the kernel gets its sample rate later, through initEngine.
// The cast from an untyped pointer relies on BRDSPBase sitting at the start of BRSynthDSP.
BRDSPBase* BRSynthAudioUnit::initDSPWithSampleRate(double sampleRate, AVAudioChannelCount channelCount) {
    return static_cast<BRDSPBase*>(createBRSynthDSP(static_cast<int>(channelCount), sampleRate));
}

void BRSynthAudioUnit::playNote(std::uint8_t noteNumber, std::uint8_t velocity, float noteFrequency) {
    doBRSynthPlayNote(dsp(), noteNumber, velocity, noteFrequency);
}
void BRSynthAudioUnit::stopNote(std::uint8_t noteNumber, bool immediate) {
    doBRSynthStopNote(dsp(), noteNumber, immediate);
}
void BRSynthAudioUnit::sustainPedal(bool down) { doBRSynthSustainPedal(dsp(), down); }
