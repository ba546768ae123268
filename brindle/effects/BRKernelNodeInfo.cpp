/*
 * Builds the fixed table of kernel-backed effects and answers lookups in it by node name and by
 * parameter identifier. The rows are made and completed once, on the first call of all(), and stay
 * constant from then on. BRKernelEffect::Spec asks named() for its row, and the node and its audio
 * unit both keep a reference to it instead of a copy, so the table must not be resized or rebuilt
 * once in use. The component description, kernel factory, parameter tree and default values all
 * come from that row. A failed named() or indexOf() ends the program, while parameter() answers
 * with null.
 */
#include "brindle/effects/BRKernelNodeInfo.hpp"

#include <cstdio>
#include <cstdlib>

#include "brindle/internals/BRComponent.hpp"
#include "brindle/kernels/delays/BRModulatedDelayDSP.hpp"
#include "brindle/kernels/delays/BRStereoDelayDSP.hpp"
#include "brindle/kernels/dynamics/BRBitCrusherDSP.hpp"
#include "brindle/kernels/dynamics/BRClipperDSP.hpp"
#include "brindle/kernels/dynamics/BRDynamicRangeCompressorDSP.hpp"
#include "brindle/kernels/dynamics/BRTanhDistortionDSP.hpp"
#include "brindle/kernels/filters/BRBandPassButterworthFilterDSP.hpp"
#include "brindle/kernels/filters/BRBandRejectButterworthFilterDSP.hpp"
#include "brindle/kernels/filters/BRDCBlockDSP.hpp"
#include "brindle/kernels/filters/BREqualizerFilterDSP.hpp"
#include "brindle/kernels/filters/BRHighPassButterworthFilterDSP.hpp"
#include "brindle/kernels/filters/BRHighShelfParametricEqualizerFilterDSP.hpp"
#include "brindle/kernels/filters/BRLowPassButterworthFilterDSP.hpp"
#include "brindle/kernels/filters/BRLowShelfParametricEqualizerFilterDSP.hpp"
#include "brindle/kernels/filters/BRPeakingParametricEqualizerFilterDSP.hpp"
#include "brindle/kernels/filters/BRToneComplementFilterDSP.hpp"
#include "brindle/kernels/filters/BRToneFilterDSP.hpp"
#include "brindle/kernels/gain/BRBoosterDSP.hpp"
#include "brindle/kernels/gain/BRStereoFieldLimiterDSP.hpp"
#include "brindle/kernels/modulation/BRAmplitudeEnvelopeDSP.hpp"
#include "brindle/kernels/modulation/BRAutoPannerDSP.hpp"
#include "brindle/kernels/modulation/BRAutoWahDSP.hpp"
#include "brindle/kernels/modulation/BRPannerDSP.hpp"
#include "brindle/kernels/modulation/BRPhaserDSP.hpp"
#include "brindle/kernels/modulation/BRPitchShifterDSP.hpp"
#include "brindle/kernels/modulation/BRTremoloDSP.hpp"
#include "brindle/kernels/resonant/BRFormantFilterDSP.hpp"
#include "brindle/kernels/resonant/BRKorgLowPassFilterDSP.hpp"
#include "brindle/kernels/resonant/BRModalResonanceFilterDSP.hpp"
#include "brindle/kernels/resonant/BRMoogLadderDSP.hpp"
#include "brindle/kernels/resonant/BRResonantFilterDSP.hpp"
#include "brindle/kernels/resonant/BRRolandTB303FilterDSP.hpp"
#include "brindle/kernels/resonant/BRStringResonatorDSP.hpp"
#include "brindle/kernels/resonant/BRThreePoleLowpassFilterDSP.hpp"
#include "brindle/kernels/reverbs/BRChowningReverbDSP.hpp"
#include "brindle/kernels/reverbs/BRCombFilterReverbDSP.hpp"
#include "brindle/kernels/reverbs/BRConvolutionDSP.hpp"
#include "brindle/kernels/reverbs/BRCostelloReverbDSP.hpp"
#include "brindle/kernels/reverbs/BRFlatFrequencyResponseReverbDSP.hpp"
#include "brindle/kernels/reverbs/BRVariableDelayDSP.hpp"
#include "brindle/kernels/reverbs/BRZitaReverbDSP.hpp"

namespace {
using U = AudioUnitParameterUnit;
using P = BRNodeParameterSpec;

// The class-level ranges of the chorus and flanger are single-precision constants widened.
constexpr double f(float v) { return static_cast<double>(v); }

// Returns the rows before their initialiser names are completed. Rows are positional aggregates,
// so a value counts by its place: a parameter is identifier, display name, address, lower bound,
// upper bound, unit, default and optional flags. Bounds and default are plain numbers, and
// swapping two of them still compiles. The chorus and flanger pass theirs through f(), which keeps
// the single-precision value: f(0.1f) is about 0.1000000015 and f(0.95f) about 0.9499999881, so
// neither equals the double literal with the same digits.
std::vector<BRKernelNodeInfo> makeTable() {
    const P hz12to20000{"", "", 0, 12, 20000, U::Hertz, 0};
    // Makes one parameter with the shared 12 to 20000 Hz bounds. For example,
    // freq("cutoffFrequency", "Cutoff Frequency (Hz)", 0, 500) gives address 0 and a default of
    // 500 Hz. A filter with other limits, such as MoogLadder with its upper bound of 22050, has to
    // be spelt out in its row. The capture by reference holds because the lambda is called only
    // while the table below is being built.
    auto freq = [&](std::string id, std::string name, AUParameterAddress a, double def) {
        P p = hz12to20000;
        p.identifier = std::move(id);
        p.displayName = std::move(name);
        p.address = a;
        p.defaultValue = def;
        return p;
    };
    // A row is name, subtype, factory, parameters, ramp-duration address and initialiser name.
    // Nodes reach values by position in the parameter list and the kernel by address, and the two
    // can differ: chorusMode stands at position 4 with address 5, because the chorus has its ramp
    // duration at address 4. Inserting or reordering parameters therefore shifts what a node's
    // indexes mean. A ramp address of std::nullopt, as for Convolution and DCBlock, means the
    // duration is stored but not sent, whereas ChowningReverb has no parameters yet still sends it
    // to address 0.
    return {
        {"Phaser", "phas", createPhaserDSP,
         {{"notchMinimumFrequency", "Notch Minimum Frequency", 0, 20, 5000, U::Hertz, 100},
          {"notchMaximumFrequency", "Notch Maximum Frequency", 1, 20, 10000, U::Hertz, 800},
          {"notchWidth", "Between 10 and 5000", 2, 10, 5000, U::Hertz, 1000},
          {"notchFrequency", "Between 1.1 and 4", 3, 1.1, 4, U::Hertz, 1.5},
          {"vibratoMode", "Direct or Vibrato (default)", 4, 0, 1, U::Generic, 1},
          {"depth", "Between 0 and 1", 5, 0, 1, U::Generic, 1},
          {"feedback", "Between 0 and 1", 6, 0, 1, U::Generic, 0},
          {"inverted", "1 or 0", 7, 0, 1, U::Generic, 0},
          {"lfoBPM", "Between 24 and 360", 8, 24, 360, U::Generic, 30}},
         9, ""},
        {"Booster", "bstr", createBoosterDSP,
         {{"leftGain", "Left Boosting Amount", 0, 0, 2, U::LinearGain, 1},
          {"rightGain", "Right Boosting Amount", 1, 0, 2, U::LinearGain, 1}},
         2, "init(_:gain:)"},
        {"Panner", "pan2", createPannerDSP,
         {{"pan", "Panning. A value of -1 is hard left, and a value of 1 is hard right, and 0 is center.", 0, -1, 1,
           U::Generic, 0}},
         1, ""},
        {"AutoPanner", "apan", createAutoPannerDSP,
         {{"frequency", "Frequency (Hz)", 0, 0, 100, U::Hertz, 10}, {"depth", "Depth", 1, 0, 1, U::Generic, 1}},
         2, "init(_:frequency:depth:waveform:)"},
        {"StereoFieldLimiter", "sflm", createStereoFieldLimiterDSP,
         {{"amount", "Limiting amount", 0, 0, 1, U::Generic, 1}}, 1, ""},
        {"Tremolo", "trem", createTremoloDSP,
         {{"frequency", "Frequency (Hz)", 0, 0, 100, U::Hertz, 10}, {"depth", "Depth", 1, 0, 1, U::Generic, 1}},
         2, "init(_:frequency:depth:waveform:)"},
        {"AmplitudeEnvelope", "adsr", createAmplitudeEnvelopeDSP,
         {{"attackDuration", "Attack time", 0, 0, 99, U::Seconds, 0.1},
          {"decayDuration", "Decay time", 1, 0, 99, U::Seconds, 0.1},
          {"sustainLevel", "Sustain Level", 2, 0, 99, U::Generic, 1},
          {"releaseDuration", "Release time", 3, 0, 99, U::Seconds, 0.1}},
         4, ""},
        {"StereoDelay", "sdly", createStereoDelayDSP,
         {{"time", "Delay time (Seconds)", 0, 0, 2, U::Seconds, 0},
          {"feedback", "Feedback (%)", 1, 0, 1, U::Generic, 0},
          {"dryWetMix", "Dry-Wet Mix", 2, 0, 1, U::Generic, 0.5},
          {"pingPong", "Ping-Pong Mode", 3, 0, 1, U::Boolean, 0, BRPlainParameterFlags}},
         4, "init(_:maximumDelayTime:time:feedback:dryWetMix:pingPong:)"},
        {"VariableDelay", "vdla", createVariableDelayDSP,
         {{"time", "Delay time (Seconds)", 0, 0, 10, U::Seconds, 0},
          {"feedback", "Feedback (%)", 1, 0, 1, U::Generic, 0}},
         2, "init(_:time:feedback:maximumDelayTime:)"},
        {"Chorus", "chrs", createChorusDSP,
         {{"frequency", "Frequency (Hz)", 0, f(0.1f), f(10.0f), U::Hertz, f(1.0f)},
          {"depth", "Depth 0-1", 1, f(0.0f), f(1.0f), U::Generic, f(0.25f)},
          {"feedback", "Feedback 0-1", 2, f(0.0f), f(0.95f), U::Generic, f(0.0f)},
          {"dryWetMix", "Dry Wet Mix 0-1", 3, f(0.0f), f(1.0f), U::Generic, f(0.25f)},
          {"chorusMode", "Chorus Mode", 5, 0, 3, U::Indexed, 0}},
         4, ""},
        {"Flanger", "flgr", createFlangerDSP,
         {{"frequency", "Frequency (Hz)", 0, f(0.1f), f(10.0f), U::Hertz, f(1.0f)},
          {"depth", "Depth 0-1", 1, f(0.0f), f(1.0f), U::Generic, f(0.25f)},
          {"feedback", "Feedback 0-1", 2, f(-0.95f), f(0.95f), U::Generic, f(0.0f)},
          {"dryWetMix", "Dry Wet Mix 0-1", 3, f(0.0f), f(1.0f), U::Generic, f(0.5f)}},
         4, ""},
        {"CostelloReverb", "rvsc", createCostelloReverbDSP,
         {{"feedback", "Feedback", 0, 0, 1, U::Generic, 0.6},
          {"cutoffFrequency", "Cutoff Frequency", 1, 12, 20000, U::Hertz, 4000}},
         2, ""},
        {"ChowningReverb", "jcrv", createChowningReverbDSP, {}, 0, "init(_:)"},
        {"FlatFrequencyResponseReverb", "alps", createFlatFrequencyResponseReverbDSP,
         {{"reverbDuration", "Reverb Duration (Seconds)", 0, 0, 10, U::Seconds, 0.5}}, 1,
         "init(_:reverbDuration:loopDuration:)"},
        {"ZitaReverb", "zita", createZitaReverbDSP,
         {{"predelay", "Delay in ms before reverberation begins.", 0, 0, 200, U::Generic, 60},
          {"crossoverFrequency", "Crossover frequency separating low and middle frequencies (Hz).", 1, 10, 1000,
           U::Hertz, 200},
          {"lowReleaseTime", "Time (in seconds) to decay 60db in low-frequency band.", 2, 0, 10, U::Seconds, 3},
          {"midReleaseTime", "Time (in seconds) to decay 60db in mid-frequency band.", 3, 0, 10, U::Seconds, 2},
          {"dampingFrequency", "Frequency (Hz) at which the high-frequency T60 is half the middle-band's T60.", 4,
           10, 22050, U::Hertz, 6000},
          {"equalizerFrequency1", "Center frequency of second-order Regalia Mitra peaking equalizer section 1.", 5,
           10, 1000, U::Hertz, 315},
          {"equalizerLevel1", "Peak level in dB of second-order Regalia-Mitra peaking equalizer section 1", 6, -100,
           10, U::Generic, 0},
          {"equalizerFrequency2", "Center frequency of second-order Regalia Mitra peaking equalizer section 2.", 7,
           10, 22050, U::Hertz, 1500},
          {"equalizerLevel2", "Peak level in dB of second-order Regalia-Mitra peaking equalizer section 2", 8, -100,
           10, U::Generic, 0},
          {"dryWetMix", "0 = all dry, 1 = all wet", 9, 0, 1, U::Generic, 1}},
         10, ""},
        {"Convolution", "conv", createConvolutionDSP, {}, std::nullopt,
         "init(_:impulseResponseFileURL:partitionLength:)"},
        {"BitCrusher", "btcr", createBitCrusherDSP,
         {{"bitDepth", "Bit Depth", 0, 1, 24, U::Generic, 8},
          {"sampleRate", "Sample Rate (Hz)", 1, 0, 20000, U::Hertz, 10000}},
         2, ""},
        {"Clipper", "clip", createClipperDSP, {{"limit", "Threshold", 0, 0, 1, U::Generic, 1}}, 1, ""},
        {"TanhDistortion", "dist", createTanhDistortionDSP,
         {{"pregain", "Pregain", 0, 0, 10, U::Generic, 2},
          {"postgain", "Postgain", 1, 0, 10, U::Generic, 0.5},
          {"positiveShapeParameter", "Positive Shape Parameter", 2, -10, 10, U::Generic, 0},
          {"negativeShapeParameter", "Negative Shape Parameter", 3, -10, 10, U::Generic, 0}},
         4, ""},
        {"AutoWah", "awah", createAutoWahDSP,
         {{"wah", "Wah Amount", 0, 0, 1, U::Generic, 0},
          {"mix", "Dry/Wet Mix", 1, 0, 1, U::Percent, 1},
          {"amplitude", "Overall level", 2, 0, 1, U::Generic, 0.1}},
         3, ""},
        {"PitchShifter", "pshf", createPitchShifterDSP,
         {{"shift", "Pitch shift (in semitones)", 0, -24, 24, U::RelativeSemiTones, 0},
          {"windowSize", "Window size (in samples)", 1, 0, 10000, U::Hertz, 1024},
          {"crossfade", "Crossfade (in samples)", 2, 0, 10000, U::Hertz, 512}},
         3, ""},
        {"DynamicRangeCompressor", "cpsr", createDynamicRangeCompressorDSP,
         {{"ratio", "Ratio to compress with, a value > 1 will compress", 0, 0.01, 100, U::Hertz, 1},
          {"threshold", "Threshold (in dB) 0 = max", 1, -100, 0, U::Generic, 0},
          {"attackDuration", "Attack duration", 2, 0, 1, U::Seconds, 0.1},
          {"releaseDuration", "Release duration", 3, 0, 1, U::Seconds, 0.1}},
         4, ""},
        {"MoogLadder", "mgld", createMoogLadderDSP,
         {{"cutoffFrequency", "Cutoff Frequency (Hz)", 0, 12, 22050, U::Hertz, 1000},
          {"resonance", "Resonance (%)", 1, 0, 2, U::Percent, 0.5}},
         2, ""},
        {"KorgLowPassFilter", "klpf", createKorgLowPassFilterDSP,
         {{"cutoffFrequency", "Filter cutoff", 0, 0, 22050, U::Hertz, 1000},
          {"resonance", "Filter resonance (should be between 0-2)", 1, 0, 2, U::Generic, 1.0},
          {"saturation", "Filter saturation.", 2, 0, 10, U::Generic, 0.0}},
         3, ""},
        {"RolandTB303Filter", "tb3f", createRolandTB303FilterDSP,
         {{"cutoffFrequency", "Cutoff Frequency (Hz)", 0, 12, 20000, U::Hertz, 500},
          {"resonance", "Resonance", 1, 0, 2, U::Generic, 0.5},
          {"distortion", "Distortion", 2, 0, 4, U::Generic, 2.0},
          {"resonanceAsymmetry", "Resonance Asymmetry", 3, 0, 1, U::Generic, 0.5}},
         4, ""},
        {"ThreePoleLowpassFilter", "lp18", createThreePoleLowpassFilterDSP,
         {{"distortion", "Distortion (%)", 0, 0, 2, U::Percent, 0.5},
          {"cutoffFrequency", "Cutoff Frequency (Hz)", 1, 12, 20000, U::Hertz, 1500},
          {"resonance", "Resonance (%)", 2, 0, 2, U::Percent, 0.5}},
         3, ""},
        {"ResonantFilter", "resn", createResonantFilterDSP,
         {{"frequency", "Center frequency of the filter, or frequency position of the peak response.", 0, 100,
           20000, U::Hertz, 4000},
          {"bandwidth", "Bandwidth of the filter.", 1, 0, 10000, U::Hertz, 1000}},
         2, ""},
        {"StringResonator", "stre", createStringResonatorDSP,
         {{"fundamentalFrequency", "Fundamental Frequency (Hz)", 0, 12, 10000, U::Hertz, 100},
          {"feedback", "Feedback (%)", 1, 0, 1, U::Generic, 0.95}},
         2, ""},
        {"ModalResonanceFilter", "modf", createModalResonanceFilterDSP,
         {freq("frequency", "Resonant Frequency (Hz)", 0, 500),
          {"qualityFactor", "Quality Factor", 1, 0, 100, U::Generic, 50}},
         2, ""},
        {"FormantFilter", "fofi", createFormantFilterDSP,
         {freq("centerFrequency", "Center Frequency (Hz)", 0, 1000),
          {"attackDuration", "Impulse response attack time (Seconds)", 1, 0, 0.1, U::Seconds, 0.007},
          {"decayDuration", "Impulse reponse decay time (Seconds)", 2, 0, 0.1, U::Seconds, 0.04}},
         3, ""},
        {"BandPassButterworthFilter", "btbp", createBandPassButterworthFilterDSP,
         {freq("centerFrequency", "Center Frequency (Hz)", 0, 2000),
          {"bandwidth", "Bandwidth (Hz)", 1, 0, 20000, U::Hertz, 100}},
         2, ""},
        {"BandRejectButterworthFilter", "btbr", createBandRejectButterworthFilterDSP,
         {freq("centerFrequency", "Center Frequency (Hz)", 0, 3000),
          {"bandwidth", "Bandwidth (Hz)", 1, 0, 20000, U::Hertz, 2000}},
         2, ""},
        {"HighPassButterworthFilter", "bthp", createHighPassButterworthFilterDSP,
         {freq("cutoffFrequency", "Cutoff Frequency (Hz)", 0, 500)}, 1, ""},
        {"LowPassButterworthFilter", "btlp", createLowPassButterworthFilterDSP,
         {freq("cutoffFrequency", "Cutoff Frequency (Hz)", 0, 1000)}, 1, ""},
        {"EqualizerFilter", "eqfl", createEqualizerFilterDSP,
         {freq("centerFrequency", "Center Frequency (Hz)", 0, 1000),
          {"bandwidth", "Bandwidth (Hz)", 1, 0, 20000, U::Hertz, 100},
          {"gain", "Gain (%)", 2, 0, 10, U::Percent, 10}},
         3, ""},
        {"PeakingParametricEqualizerFilter", "peq0", createPeakingParametricEqualizerFilterDSP,
         {freq("centerFrequency", "Center Frequency (Hz)", 0, 1000), {"gain", "Gain", 1, 0, 10, U::Generic, 1},
          {"q", "Q", 2, 0, 2, U::Generic, 0.707}},
         3, ""},
        {"LowShelfParametricEqualizerFilter", "peq1", createLowShelfParametricEqualizerFilterDSP,
         {freq("cornerFrequency", "Corner Frequency (Hz)", 0, 1000), {"gain", "Gain", 1, 0, 10, U::Generic, 1},
          {"q", "Q", 2, 0, 2, U::Generic, 0.707}},
         3, ""},
        {"HighShelfParametricEqualizerFilter", "peq2", createHighShelfParametricEqualizerFilterDSP,
         {freq("centerFrequency", "Corner Frequency (Hz)", 0, 1000), {"gain", "Gain", 1, 0, 10, U::Generic, 1},
          {"q", "Q", 2, 0, 2, U::Generic, 0.707}},
         3, ""},
        {"ToneFilter", "tone", createToneFilterDSP, {freq("halfPowerPoint", "Half-Power Point (Hz)", 0, 1000)}, 1, ""},
        {"ToneComplementFilter", "aton", createToneComplementFilterDSP,
         {freq("halfPowerPoint", "Half-Power Point (Hz)", 0, 1000)}, 1, ""},
        {"DCBlock", "dcbk", createDCBlockDSP, {}, std::nullopt, "init(_:)"},
        {"CombFilterReverb", "comb", createCombFilterReverbDSP,
         {{"reverbDuration", "Reverb Duration (Seconds)", 0, 0, 10, U::Seconds, 1.0}}, 1,
         "init(_:reverbDuration:loopDuration:)"},
    };
}

// "init(_:a:b:)" from the parameters, where the table gives no name of its own.
void completeInitializerNames(std::vector<BRKernelNodeInfo>& table) {
    for (auto& info : table) {
        // A name given in the row wins, since some initialisers do not follow the parameter list.
        // Booster keeps init(_:gain:), where its parameters would give
        // init(_:leftGain:rightGain:), and VariableDelay names maximumDelayTime, which is not a
        // parameter at all.
        if (!info.initializerName.empty()) continue;
        std::string name = "init(_:";
        // Each identifier adds a label and a colon in list order, so Panner becomes init(_:pan:)
        // and CostelloReverb init(_:feedback:cutoffFrequency:). BRKernelNode::logFailure passes
        // this text to the log, so renaming an identifier also changes what is logged.
        for (const auto& p : info.parameters) name += p.identifier + ":";
        info.initializerName = name + ")";
    }
}
}  // namespace

// Within one component type only the subtype code tells two nodes apart, so it has to be unique
// there. BRKernelEffect registers its unit class under this description and BRKernelNode::setUp
// instantiates by it, so both must get the same answer for the same row. A componentType other
// than the two codes tested, an empty one included, counts as an effect.
AudioComponentDescription BRKernelNodeInfo::componentDescription() const {
    if (componentType == "augn") return BRComponentDescription::generator(std::string_view(subtype));
    if (componentType == "aumu") return BRComponentDescription::instrument(std::string_view(subtype));
    return BRComponentDescription::effect(std::string_view(subtype));
}

// Walks the list in order and returns the first exact match, or null, which the caller has to test
// for. The pointer aims into this entry's own vector, so it is valid only as long as the entry is,
// and one taken from a temporary copy of an entry would dangle.
const BRNodeParameterSpec* BRKernelNodeInfo::parameter(std::string_view identifier) const {
    for (const auto& p : parameters)
        if (p.identifier == identifier) return &p;
    return nullptr;
}

// Gives the position in the parameter list, not the kernel address: on the chorus, chorusMode
// yields 4 although its address is 5. BRKernelNode uses the result to index its values and
// parameter objects, so an address passed in its place could pick the wrong one or run past the
// end.
std::size_t BRKernelNodeInfo::indexOf(std::string_view identifier) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].identifier == identifier) return i;
    // A string_view need not end in a null byte, so its length is passed as the precision of %.*s,
    // which has to be an int.
    std::fprintf(stderr, "BR%s has no parameter %.*s\n", name.c_str(), static_cast<int>(identifier.size()),
                 identifier.data());
    std::abort();
}

// Covers only the effects of makeTable; the entries of generators() are separate, so code that
// wants both kinds has to walk both.
std::span<const BRKernelNodeInfo> BRKernelNodeInfo::all() {
    // A function-local static is built on the first call, so the table is already usable while
    // static objects of other files are being initialised, and threads that arrive together wait
    // for the one build. Names are completed inside the lambda because the rows can no longer be
    // written once the vector is const.
    static const std::vector<BRKernelNodeInfo> table = [] {
        auto t = makeTable();
        completeInitializerNames(t);
        return t;
    }();
    return table;
}

// Expects the name without the BR prefix, as in a node class's typeName: "Phaser" is found,
// "BRPhaser" is not. Spec() keeps the returned reference in a static, so a node class pays for
// this linear search once, however many nodes it makes.
const BRKernelNodeInfo& BRKernelNodeInfo::named(std::string_view name) {
    for (const auto& info : all())
        if (info.name == name) return info;
    // Generators are searched second, so a name present in both tables resolves to the effect. The
    // reference points at an entry of generators(), so those entries must outlive the nodes and
    // units that hold on to it.
    for (const auto& info : generators())
        if (info.name == name) return info;
    // A reference has no empty value to hand back, so a misspelt typeName ends the program at the
    // first use of Spec() instead of giving a node without a row.
    std::fprintf(stderr, "no kernel-backed node BR%.*s\n", static_cast<int>(name.size()), name.data());
    std::abort();
}
