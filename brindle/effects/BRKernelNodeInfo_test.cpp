// The node table against a second transcription of the nodes' published parameters, written
// independently of it: per node its subtype, then per parameter identifier, display name,
// address, minimum, maximum, unit and default. Every node of the table is here and nothing else.
#include "brindle/effects/BRKernelNodeInfo.hpp"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace {

// "Name subtype" opens a node; each following "| identifier | display name | address | min | max
// | unit | default" line is one of its parameters.
constexpr const char* kTranscription = R"(
Phaser phas
| notchMinimumFrequency | Notch Minimum Frequency | 0 | 20 | 5000 | Hertz | 100
| notchMaximumFrequency | Notch Maximum Frequency | 1 | 20 | 10000 | Hertz | 800
| notchWidth | Between 10 and 5000 | 2 | 10 | 5000 | Hertz | 1000
| notchFrequency | Between 1.1 and 4 | 3 | 1.1 | 4 | Hertz | 1.5
| vibratoMode | Direct or Vibrato (default) | 4 | 0 | 1 | Generic | 1
| depth | Between 0 and 1 | 5 | 0 | 1 | Generic | 1
| feedback | Between 0 and 1 | 6 | 0 | 1 | Generic | 0
| inverted | 1 or 0 | 7 | 0 | 1 | Generic | 0
| lfoBPM | Between 24 and 360 | 8 | 24 | 360 | Generic | 30
Booster bstr
| leftGain | Left Boosting Amount | 0 | 0 | 2 | LinearGain | 1
| rightGain | Right Boosting Amount | 1 | 0 | 2 | LinearGain | 1
Panner pan2
| pan | Panning. A value of -1 is hard left, and a value of 1 is hard right, and 0 is center. | 0 | -1 | 1 | Generic | 0
AutoPanner apan
| frequency | Frequency (Hz) | 0 | 0 | 100 | Hertz | 10
| depth | Depth | 1 | 0 | 1 | Generic | 1
StereoFieldLimiter sflm
| amount | Limiting amount | 0 | 0 | 1 | Generic | 1
Tremolo trem
| frequency | Frequency (Hz) | 0 | 0 | 100 | Hertz | 10
| depth | Depth | 1 | 0 | 1 | Generic | 1
AmplitudeEnvelope adsr
| attackDuration | Attack time | 0 | 0 | 99 | Seconds | 0.1
| decayDuration | Decay time | 1 | 0 | 99 | Seconds | 0.1
| sustainLevel | Sustain Level | 2 | 0 | 99 | Generic | 1
| releaseDuration | Release time | 3 | 0 | 99 | Seconds | 0.1
StereoDelay sdly
| time | Delay time (Seconds) | 0 | 0 | 2 | Seconds | 0
| feedback | Feedback (%) | 1 | 0 | 1 | Generic | 0
| dryWetMix | Dry-Wet Mix | 2 | 0 | 1 | Generic | 0.5
| pingPong | Ping-Pong Mode | 3 | 0 | 1 | Boolean | 0
VariableDelay vdla
| time | Delay time (Seconds) | 0 | 0 | 10 | Seconds | 0
| feedback | Feedback (%) | 1 | 0 | 1 | Generic | 0
Chorus chrs
| frequency | Frequency (Hz) | 0 | 0.1 | 10 | Hertz | 1
| depth | Depth 0-1 | 1 | 0 | 1 | Generic | 0.25
| feedback | Feedback 0-1 | 2 | 0 | 0.95 | Generic | 0
| dryWetMix | Dry Wet Mix 0-1 | 3 | 0 | 1 | Generic | 0.25
| chorusMode | Chorus Mode | 5 | 0 | 3 | Indexed | 0
Flanger flgr
| frequency | Frequency (Hz) | 0 | 0.1 | 10 | Hertz | 1
| depth | Depth 0-1 | 1 | 0 | 1 | Generic | 0.25
| feedback | Feedback 0-1 | 2 | -0.95 | 0.95 | Generic | 0
| dryWetMix | Dry Wet Mix 0-1 | 3 | 0 | 1 | Generic | 0.5
CostelloReverb rvsc
| feedback | Feedback | 0 | 0 | 1 | Generic | 0.6
| cutoffFrequency | Cutoff Frequency | 1 | 12 | 20000 | Hertz | 4000
ChowningReverb jcrv
FlatFrequencyResponseReverb alps
| reverbDuration | Reverb Duration (Seconds) | 0 | 0 | 10 | Seconds | 0.5
ZitaReverb zita
| predelay | Delay in ms before reverberation begins. | 0 | 0 | 200 | Generic | 60
| crossoverFrequency | Crossover frequency separating low and middle frequencies (Hz). | 1 | 10 | 1000 | Hertz | 200
| lowReleaseTime | Time (in seconds) to decay 60db in low-frequency band. | 2 | 0 | 10 | Seconds | 3
| midReleaseTime | Time (in seconds) to decay 60db in mid-frequency band. | 3 | 0 | 10 | Seconds | 2
| dampingFrequency | Frequency (Hz) at which the high-frequency T60 is half the middle-band's T60. | 4 | 10 | 22050 | Hertz | 6000
| equalizerFrequency1 | Center frequency of second-order Regalia Mitra peaking equalizer section 1. | 5 | 10 | 1000 | Hertz | 315
| equalizerLevel1 | Peak level in dB of second-order Regalia-Mitra peaking equalizer section 1 | 6 | -100 | 10 | Generic | 0
| equalizerFrequency2 | Center frequency of second-order Regalia Mitra peaking equalizer section 2. | 7 | 10 | 22050 | Hertz | 1500
| equalizerLevel2 | Peak level in dB of second-order Regalia-Mitra peaking equalizer section 2 | 8 | -100 | 10 | Generic | 0
| dryWetMix | 0 = all dry, 1 = all wet | 9 | 0 | 1 | Generic | 1
Convolution conv
BitCrusher btcr
| bitDepth | Bit Depth | 0 | 1 | 24 | Generic | 8
| sampleRate | Sample Rate (Hz) | 1 | 0 | 20000 | Hertz | 10000
Clipper clip
| limit | Threshold | 0 | 0 | 1 | Generic | 1
TanhDistortion dist
| pregain | Pregain | 0 | 0 | 10 | Generic | 2
| postgain | Postgain | 1 | 0 | 10 | Generic | 0.5
| positiveShapeParameter | Positive Shape Parameter | 2 | -10 | 10 | Generic | 0
| negativeShapeParameter | Negative Shape Parameter | 3 | -10 | 10 | Generic | 0
AutoWah awah
| wah | Wah Amount | 0 | 0 | 1 | Generic | 0
| mix | Dry/Wet Mix | 1 | 0 | 1 | Percent | 1
| amplitude | Overall level | 2 | 0 | 1 | Generic | 0.1
PitchShifter pshf
| shift | Pitch shift (in semitones) | 0 | -24 | 24 | RelativeSemiTones | 0
| windowSize | Window size (in samples) | 1 | 0 | 10000 | Hertz | 1024
| crossfade | Crossfade (in samples) | 2 | 0 | 10000 | Hertz | 512
DynamicRangeCompressor cpsr
| ratio | Ratio to compress with, a value > 1 will compress | 0 | 0.01 | 100 | Hertz | 1
| threshold | Threshold (in dB) 0 = max | 1 | -100 | 0 | Generic | 0
| attackDuration | Attack duration | 2 | 0 | 1 | Seconds | 0.1
| releaseDuration | Release duration | 3 | 0 | 1 | Seconds | 0.1
MoogLadder mgld
| cutoffFrequency | Cutoff Frequency (Hz) | 0 | 12 | 22050 | Hertz | 1000
| resonance | Resonance (%) | 1 | 0 | 2 | Percent | 0.5
KorgLowPassFilter klpf
| cutoffFrequency | Filter cutoff | 0 | 0 | 22050 | Hertz | 1000
| resonance | Filter resonance (should be between 0-2) | 1 | 0 | 2 | Generic | 1
| saturation | Filter saturation. | 2 | 0 | 10 | Generic | 0
RolandTB303Filter tb3f
| cutoffFrequency | Cutoff Frequency (Hz) | 0 | 12 | 20000 | Hertz | 500
| resonance | Resonance | 1 | 0 | 2 | Generic | 0.5
| distortion | Distortion | 2 | 0 | 4 | Generic | 2
| resonanceAsymmetry | Resonance Asymmetry | 3 | 0 | 1 | Generic | 0.5
ThreePoleLowpassFilter lp18
| distortion | Distortion (%) | 0 | 0 | 2 | Percent | 0.5
| cutoffFrequency | Cutoff Frequency (Hz) | 1 | 12 | 20000 | Hertz | 1500
| resonance | Resonance (%) | 2 | 0 | 2 | Percent | 0.5
ResonantFilter resn
| frequency | Center frequency of the filter, or frequency position of the peak response. | 0 | 100 | 20000 | Hertz | 4000
| bandwidth | Bandwidth of the filter. | 1 | 0 | 10000 | Hertz | 1000
StringResonator stre
| fundamentalFrequency | Fundamental Frequency (Hz) | 0 | 12 | 10000 | Hertz | 100
| feedback | Feedback (%) | 1 | 0 | 1 | Generic | 0.95
ModalResonanceFilter modf
| frequency | Resonant Frequency (Hz) | 0 | 12 | 20000 | Hertz | 500
| qualityFactor | Quality Factor | 1 | 0 | 100 | Generic | 50
FormantFilter fofi
| centerFrequency | Center Frequency (Hz) | 0 | 12 | 20000 | Hertz | 1000
| attackDuration | Impulse response attack time (Seconds) | 1 | 0 | 0.1 | Seconds | 0.007
| decayDuration | Impulse reponse decay time (Seconds) | 2 | 0 | 0.1 | Seconds | 0.04
BandPassButterworthFilter btbp
| centerFrequency | Center Frequency (Hz) | 0 | 12 | 20000 | Hertz | 2000
| bandwidth | Bandwidth (Hz) | 1 | 0 | 20000 | Hertz | 100
BandRejectButterworthFilter btbr
| centerFrequency | Center Frequency (Hz) | 0 | 12 | 20000 | Hertz | 3000
| bandwidth | Bandwidth (Hz) | 1 | 0 | 20000 | Hertz | 2000
HighPassButterworthFilter bthp
| cutoffFrequency | Cutoff Frequency (Hz) | 0 | 12 | 20000 | Hertz | 500
LowPassButterworthFilter btlp
| cutoffFrequency | Cutoff Frequency (Hz) | 0 | 12 | 20000 | Hertz | 1000
EqualizerFilter eqfl
| centerFrequency | Center Frequency (Hz) | 0 | 12 | 20000 | Hertz | 1000
| bandwidth | Bandwidth (Hz) | 1 | 0 | 20000 | Hertz | 100
| gain | Gain (%) | 2 | 0 | 10 | Percent | 10
PeakingParametricEqualizerFilter peq0
| centerFrequency | Center Frequency (Hz) | 0 | 12 | 20000 | Hertz | 1000
| gain | Gain | 1 | 0 | 10 | Generic | 1
| q | Q | 2 | 0 | 2 | Generic | 0.707
LowShelfParametricEqualizerFilter peq1
| cornerFrequency | Corner Frequency (Hz) | 0 | 12 | 20000 | Hertz | 1000
| gain | Gain | 1 | 0 | 10 | Generic | 1
| q | Q | 2 | 0 | 2 | Generic | 0.707
HighShelfParametricEqualizerFilter peq2
| centerFrequency | Corner Frequency (Hz) | 0 | 12 | 20000 | Hertz | 1000
| gain | Gain | 1 | 0 | 10 | Generic | 1
| q | Q | 2 | 0 | 2 | Generic | 0.707
ToneFilter tone
| halfPowerPoint | Half-Power Point (Hz) | 0 | 12 | 20000 | Hertz | 1000
ToneComplementFilter aton
| halfPowerPoint | Half-Power Point (Hz) | 0 | 12 | 20000 | Hertz | 1000
DCBlock dcbk
CombFilterReverb comb
| reverbDuration | Reverb Duration (Seconds) | 0 | 0 | 10 | Seconds | 1
)";

// Maps the unit word in a parameter line to the enum value the table stores. Lookup is by exact,
// case-sensitive text, so a unit used for the first time in the transcription needs its key here
// before the lines can be parsed.
const std::map<std::string, AudioUnitParameterUnit> kUnits = {
    {"Generic", AudioUnitParameterUnit::Generic},     {"Indexed", AudioUnitParameterUnit::Indexed},
    {"Boolean", AudioUnitParameterUnit::Boolean},     {"Percent", AudioUnitParameterUnit::Percent},
    {"Seconds", AudioUnitParameterUnit::Seconds},     {"Hertz", AudioUnitParameterUnit::Hertz},
    {"LinearGain", AudioUnitParameterUnit::LinearGain},
    {"RelativeSemiTones", AudioUnitParameterUnit::RelativeSemiTones},
};

// One node as the transcription gives it. Parameters reuse the table's own spec type, so the test
// can compare the two field by field. The transcription has no column for flags, so that member
// keeps its default here and the test does not compare it. The same goes for the ramp-duration
// address, the initialiser's name and the component type, which have no place in this struct.
struct Entry {
    std::string name, subtype;
    std::vector<BRNodeParameterSpec> parameters;
};

// Cuts spaces from both ends and keeps those inside, so a display name of several words survives
// whole. Only the space character counts; a tab would stay in the cell and spoil the comparison.
std::string trimmed(const std::string& s) {
    // Both are positions of characters that are kept, hence the + 1 in the length: for " 0.5 " b
    // is 1 and e is 3, which gives three characters.
    const auto b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
    // A cell of nothing but spaces has no first kept character. It has to be caught before substr,
    // which throws when its start lies past the end of the string.
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// Reads the text line by line. A heading starts a new entry, and each parameter line after it goes
// to the latest entry, so the order of lines decides which node owns a parameter. Nodes and
// parameters come out in the order written. A heading followed directly by another, as with
// DCBlock, leaves a node with an empty parameter list, which is a valid result.
std::vector<Entry> parse() {
    std::vector<Entry> entries;
    std::istringstream lines(kTranscription);
    for (std::string line; std::getline(lines, line);) {
        // The raw string begins with a line break, so the first line read is empty. Skipping it
        // also makes the look at line[0] below meaningful.
        if (line.empty()) continue;
        if (line[0] != '|') {
            std::istringstream words(line);
            Entry e;
            // Extraction splits on white space, so "Phaser phas" gives the name and then the
            // subtype. Neither may contain a space.
            words >> e.name >> e.subtype;
            entries.push_back(e);
            continue;
        }
        std::vector<std::string> f;
        // The leading bar is dropped first; otherwise the split would yield an empty cell in front
        // and shift every index by one. For BitCrusher's first line, f[0] is "bitDepth", f[2] is
        // "0", f[5] is "Generic" and f[6] is "8". A display name cannot contain a bar, since it
        // would be split there.
        std::istringstream cells(line.substr(1));
        for (std::string cell; std::getline(cells, cell, '|');) f.push_back(trimmed(cell));
        // The fatal ASSERT macros need a function returning void, so this one records the failure
        // with the offending line and leaves the skipping to the next statement.
        EXPECT_EQ(f.size(), 7u) << line;
        // Keeps the indexing up to f[6] within bounds, and keeps back() from being called on an
        // empty vector when a parameter line comes before any heading.
        if (f.size() != 7u || entries.empty()) continue;
        // Puts the whole line in the log when its unit is unknown, because at() below throws on a
        // missing key without naming the line.
        EXPECT_TRUE(kUnits.count(f[5])) << line;
        // The values are matched to the spec's members by position, in their declared order. The
        // two bounds are both doubles, so swapping those members in the struct would still compile
        // here and silently exchange minimum and maximum.
        entries.back().parameters.push_back({f[0], f[1], static_cast<AUParameterAddress>(std::stoul(f[2])),
                                             std::stod(f[3]), std::stod(f[4]), kUnits.at(f[5]), std::stod(f[6])});
    }
    return entries;
}

// Walks the transcription and looks up each node by name, so the order of nodes in the table is
// not checked, while the order of parameters within a node is.
TEST(BRKernelNodeInfoTest, TableMatchesAnIndependentTranscription) {
    const auto entries = parse();
    const auto table = BRKernelNodeInfo::all();
    // The loop below visits transcribed nodes only, so a node added to the table alone would go
    // unnoticed without this count.
    ASSERT_EQ(entries.size(), table.size());
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.name);
        // A name found in neither table stops the whole program here instead of failing one
        // expectation, so a renamed node must be renamed in the transcription too.
        const BRKernelNodeInfo& info = BRKernelNodeInfo::named(e.name);
        EXPECT_EQ(info.subtype, e.subtype);
        // Fatal because the loop indexes both lists with one count. It leaves the whole test, so
        // nodes after the mismatch are not compared in that run.
        ASSERT_EQ(info.parameters.size(), e.parameters.size());
        for (std::size_t i = 0; i < e.parameters.size(); ++i) {
            const BRNodeParameterSpec& want = e.parameters[i];
            const BRNodeParameterSpec& have = info.parameters[i];
            SCOPED_TRACE(want.identifier);
            EXPECT_EQ(have.identifier, want.identifier);
            // Compared character for character: a display name reworded in the table has to be
            // reworded in the transcription as well.
            EXPECT_EQ(have.displayName, want.displayName);
            // Checked apart from the position because the two can differ: Chorus has its
            // chorusMode at index 4 but at address 5, with address 4 left out.
            EXPECT_EQ(have.address, want.address);
            // The table may hold single-precision constants widened.
            EXPECT_FLOAT_EQ(static_cast<float>(have.lowerBound), static_cast<float>(want.lowerBound));
            EXPECT_FLOAT_EQ(static_cast<float>(have.upperBound), static_cast<float>(want.upperBound));
            EXPECT_EQ(have.unit, want.unit);
            // For example, 0.1f widened to double is about 0.1000000015 and would not equal the
            // 0.1 read from the text; narrowed, both are the same float. EXPECT_FLOAT_EQ also
            // tolerates a difference of up to four units in the last place.
            EXPECT_FLOAT_EQ(static_cast<float>(have.defaultValue), static_cast<float>(want.defaultValue));
        }
    }
}

}  // namespace
