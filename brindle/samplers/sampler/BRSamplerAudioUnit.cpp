/*
 * Holds the unit's parameters as one table and hands its loading and voice calls to the sampler
 * kernel. The constructor makes the kernel, turns each row into a tree parameter, installs the
 * tree and only then sets the initial values. The remaining methods keep no state here: they pass
 * dsp() and their arguments to the kernel's C functions. For new samples to sound, a caller loads
 * them first and then builds a key map.
 */
#include "brindle/samplers/sampler/BRSamplerAudioUnit.hpp"

#include <optional>

#include "brindle/internals/AUParameterExt.hpp"
#include "brindle/samplers/sampler/BRSamplerDSP.hpp"

namespace {

// Used for addresses 0 to 9; the kernel's constructor sets up a ramp for each of them.
constexpr AudioUnitParameterOptions ramps =
    kAudioUnitParameterFlag_IsReadable | kAudioUnitParameterFlag_IsWritable | kAudioUnitParameterFlag_CanRamp;
constexpr AudioUnitParameterOptions plain = kAudioUnitParameterFlag_IsReadable | kAudioUnitParameterFlag_IsWritable;

// One parameter of the tree. The address is what the kernel goes by and has to equal the value in
// BRSamplerParameter; the row's place in the table decides only the child order. The two differ
// near the end: isVintageFilterADSR is at index 34 but has address 32. Rows are filled by
// position, so the fields must stay in this order.
struct Row {
    AUParameterAddress address;
    const char* identifier;
    const char* name;
    AudioUnitParameterUnit unit;
    AudioUnitParameterOptions flags;
    AUValue min, max;
    // Empty means that the constructor sets nothing and the kernel's own value stands, as for
    // oscWidth.
    std::optional<AUValue> initial;
};

using U = AudioUnitParameterUnit;

// In the order of the tree's children.
const Row rows[] = {
    {0, "masterVolume", "Master Volume", U::Generic, ramps, 0, 1, 1},
    {1, "pitchBend", "Pitch Offset (semitones)", U::RelativeSemiTones, ramps, -1000, 1000, 0},
    {2, "vibratoDepth", "Vibrato amount (semitones)", U::RelativeSemiTones, ramps, 0, 24, 0},
    {3, "vibratoFrequency", "Vibrato Speed (hz)", U::Hertz, ramps, 0, 200, 5},
    {4, "voiceVibratoDepth", "Per-Voice Vibrato amount (semitones)", U::RelativeSemiTones, ramps, 0, 24, 0},
    {5, "voiceVibratoFrequency", "Per-Voice Vibrato Speed (hz)", U::Hertz, ramps, 0, 200, 5},
    {6, "filterCutoff", "Filter cutoff (harmonic))", U::Ratio, ramps, 1, 1000, 4},
    {7, "filterStrength", "Filter EG strength", U::Ratio, ramps, 0, 1000, 20},
    {8, "filterResonance", "Filter resonance (dB))", U::Decibels, ramps, -20, 20, 0},
    {9, "glideRate", "Glide rate (sec/octave))", U::Seconds, ramps, 0, 10, 0},
    {10, "attackDuration", "Amplitude Attack duration (seconds)", U::Seconds, plain, 0, 1000, 0},
    {11, "holdDuration", "Amplitude Hold duration (seconds)", U::Seconds, plain, 0, 1000, 0},
    {12, "decayDuration", "Amplitude Decay duration (seconds)", U::Seconds, plain, 0, 1000, 0},
    {13, "sustainLevel", "Amplitude Sustain level (fraction)", U::Generic, plain, 0, 1, 1},
    {14, "releaseHoldDuration", "Amplitude Release-Hold duration (seconds)", U::Seconds, plain, 0, 1000, 0},
    {15, "releaseDuration", "Amplitude Release duration (seconds)", U::Seconds, plain, 0, 1000, 0},
    {16, "filterAttackDuration", "Filter Attack duration (seconds)", U::Seconds, plain, 0, 1000, 0},
    {17, "filterDecayDuration", "Filter Decay duration (seconds)", U::Seconds, plain, 0, 1000, 0},
    {18, "filterSustainLevel", "Filter Sustain level (fraction)", U::Generic, plain, 0, 1, 1},
    {19, "filterReleaseDuration", "Filter Release duration (seconds)", U::Seconds, plain, 0, 1000, 0},
    {20, "filterEnable", "Filter Enable", U::Boolean, plain, 0, 1, 0},
    {21, "restartVoiceLFO", "Restart Voice LFO", U::Boolean, plain, 0, 1, 0},
    {22, "pitchAttackDuration", "Pitch Attack duration (seconds)", U::Seconds, plain, 0, 1000, 0},
    {23, "pitchDecayDuration", "Pitch Decay duration (seconds)", U::Seconds, plain, 0, 1000, 0},
    {24, "pitchSustainLevel", "Pitch Sustain level (fraction)", U::Generic, plain, 0, 1, 0},
    {25, "pitchReleaseDuration", "Pitch Release duration (seconds)", U::Seconds, plain, 0, 1000, 0},
    {26, "pitchADSRSemitones", "Pitch EG Amount", U::Generic, plain, -100, 100, 0},
    {27, "loopThruRelease", "Loop Thru Release", U::Boolean, plain, 0, 1, 0},
    {28, "monophonic", "Monophonic Mode", U::Boolean, plain, 0, 1, 0},
    {29, "legato", "Legato Mode", U::Boolean, plain, 0, 1, 0},
    {30, "isOSC", "OSC Mode", U::Boolean, plain, 0, 1, 0},
    {31, "oscWidth", "Osc Width", U::Generic, plain, 0, 127, std::nullopt},
    {37, "keyTracking", "Key Tracking", U::Generic, plain, -2, 2, 1},
    {38, "filterEnvelopeVelocityScaling", "Filter Envelope Velocity Scaling", U::Generic, plain, 0, 1, 0},
    {32, "isVintageFilterADSR", "Vintage Filter ADSR", U::Boolean, plain, 0, 1, 0},
    {33, "isJunoFilter", "Juno Filter", U::Boolean, plain, 0, 1, 0},
    {34, "isGlideOn", "Glide On", U::Boolean, plain, 0, 1, 1},
    {36, "keyATuning", "Key A Tuning", U::Generic, plain, 100, 1000, 440},
    {35, "userCutoff", "User Cutoff", U::Generic, plain, 0, 22050, 22050},
};

}  // namespace

BRSamplerAudioUnit::BRSamplerAudioUnit(const AudioComponentDescription& desc, AudioComponentInstantiationOptions options)
    : BRGeneratorAudioUnitBase(desc, options, true) {
    // A virtual call made while the base constructor runs would not reach this class's
    // initDSPWithSampleRate; from here on it does. The kernel must also exist before the initial
    // values are set below.
    createKernel();
    std::vector<std::shared_ptr<AUParameterNode>> children;
    // Holds the same parameter objects as the children, so they can still be reached after that
    // list is moved into the tree.
    std::vector<std::pair<std::shared_ptr<AUParameter>, AUValue>> initial;
    for (const Row& r : rows) {
        auto p = AUParameterExt::parameterWithIdentifier(r.identifier, r.name, r.address, r.min, r.max, r.unit, r.flags);
        children.push_back(p);
        if (r.initial) initial.emplace_back(p, *r.initial);
    }
    setParameterTree(AUParameterTreeExt::treeWithChildren(std::move(children)));
    // Comes after the tree is installed, so that the values reach the kernel too. The kernel
    // starts pitchADSRSemitones at 1, for example, and the table's 0 replaces it here.
    for (auto& [p, v] : initial) p->setValue(v);
}

// createBRSamplerDSP ignores both arguments, so the new kernel learns its sample rate only from a
// later init call.
BRDSPBase* BRSamplerAudioUnit::initDSPWithSampleRate(double sampleRate, AVAudioChannelCount channelCount) {
    return static_cast<BRDSPBase*>(createBRSamplerDSP(static_cast<std::int32_t>(channelCount), sampleRate));
}

// The kernel stays muted after this until restartVoices is called.
void BRSamplerAudioUnit::stopAllVoices() { doBRSamplerStopAllVoices(dsp()); }
void BRSamplerAudioUnit::restartVoices() { doBRSamplerRestartVoices(dsp()); }
// The descriptor is this call's own copy, so its address is good only until the call returns.
void BRSamplerAudioUnit::loadSampleData(BRSampleDataDescriptor d) { doBRSamplerLoadData(dsp(), &d); }
// A file that cannot be decoded is logged by the C function; the caller gets no result.
void BRSamplerAudioUnit::loadCompressedSampleFile(BRSampleFileDescriptor d) { doBRSamplerLoadCompressedFile(dsp(), &d); }
void BRSamplerAudioUnit::unloadAllSamples() { doBRSamplerUnloadAllSamples(dsp()); }
// Note numbers outside 0 to 127 are ignored. A key map takes the frequencies as they are when it
// is built, so set them first.
void BRSamplerAudioUnit::setNoteFrequency(int noteNumber, float frequency) {
    doBRSamplerSetNoteFrequency(dsp(), noteNumber, frequency);
}
void BRSamplerAudioUnit::buildSimpleKeyMap() { doBRSamplerBuildSimpleKeyMap(dsp()); }
// Call this after loading: samples loaded since the last build are not heard until a key map is
// built.
void BRSamplerAudioUnit::buildKeyMap() { doBRSamplerBuildKeyMap(dsp()); }
// Sets address 27 on the kernel directly, not through the parameter object in the tree.
void BRSamplerAudioUnit::setLoop(bool thruRelease) { doBRSamplerSetLoopThruRelease(dsp(), thruRelease); }
// Posts an event that the render thread plays later; nothing sounds during this call.
void BRSamplerAudioUnit::playNote(std::uint8_t noteNumber, std::uint8_t velocity, double adjustment) {
    doBRSamplerPlayNote(dsp(), noteNumber, velocity, adjustment);
}
void BRSamplerAudioUnit::stopNote(std::uint8_t noteNumber, bool immediate) {
    doBRSamplerStopNote(dsp(), noteNumber, immediate);
}
void BRSamplerAudioUnit::sustainPedal(bool down) { doBRSamplerSustainPedal(dsp(), down); }
