/*
 * Answers questions about a parameter by looking up its row in one constant table, with the raw
 * value as the index. Values travel as positions from 0 to 1, which the row's range and taper turn
 * into plain values, and the row's display kind then chooses the text. The two layer sounds are
 * the exception: their value is a sound number, and the same display kind that marks them also
 * selects their wider limits.
 */
#include "tessaline/audio/BaseParameter.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "brindle/internals/BRHelpers.hpp"
#include "platform/foundation/NumberText.hpp"

namespace {

// How a parameter's value is shown; see `displayValue`.
enum class Shown { percent, fixed, seconds, secs, onOff, hertz3, hertz2, cutoff, tracking, strength, updated };

struct Row {
    const char* key;
    const char* displayName;
    double lower, upper, taper;
    // A position from 0 to 1 for the ordinary rows, but the sound number itself in the two sound
    // rows, hence their 2 and 20.
    float defaultNormalized;
    bool rounded;
    Shown shown;
};

// The phaser's defaults are stored as the positions of their plain defaults.
float position(double x, double lower, double upper) { return static_cast<float>(normalized(x, lower, upper, 1)); }

// The rows must stand in the order of the enum's values, because the lookup goes by index and
// never compares keys; a row inserted in the middle would shift the ones after it. The phaser
// speed shows why a default can come from another range: 20 in 1 … 200 is position 19/199, and the
// row's own range is that one divided by 60, so the same position gives 1/3, shown as "0.333 Hz".
const std::vector<Row>& table() {
    static const std::vector<Row> rows = {
        {"volumeControl", "Volume", 0, 1.1, 1, 0.777f, false, Shown::percent},
        {"layer1Volume", "Layer 1 Volume", 0, 10, 1, 0.6f, false, Shown::fixed},
        {"layer2Volume", "Layer 2 Volume", 0, 10, 1, 0.6f, false, Shown::fixed},
        {"layer1Sound", "Layer 1 Sound", 0, 10000, 1, 2, true, Shown::updated},
        {"layer2Sound", "Layer 2 Sound", 0, 10000, 1, 20, true, Shown::updated},
        {"verbEnable", "Verb Enable", 0, 1, 1, 0, true, Shown::onOff},
        {"verbSize", "Verb Size", 0.5, 0.99, 1, 0.5f, false, Shown::percent},
        {"verbMix", "Verb Mix", 0, 1, 1, 0.5f, false, Shown::percent},
        {"limiterAmount", "Limiter Amount", 0, 1, 1, 0, false, Shown::percent},
        {"autopanAmount", "Autopan Amount", 0, 1, 1, 0, false, Shown::percent},
        {"delayEnable", "Delay Enable", 0, 1, 1, 0, true, Shown::onOff},
        {"delayTime", "Delay Time", 0.01, 1, 2, 0.1f, false, Shown::secs},
        {"delayFeedback", "Delay Feedback", 0, 1, 1, 0.5f, false, Shown::percent},
        {"delayMix", "Delay Mix", 0, 1, 1, 0.5f, false, Shown::percent},
        {"monoEnable", "Mono Enable", 0, 1, 1, 0, true, Shown::onOff},
        {"glideTime", "Glide Time", 0, 0.5, 1, 0, false, Shown::percent},
        {"attack", "Attack", 0, 3, 1, 0.01f, false, Shown::seconds},
        {"decay", "Decay", 0, 3, 1, 0.01f, false, Shown::seconds},
        {"sustain", "Sustain", 0, 1, 1, 1, false, Shown::percent},
        {"release", "Release", 0.05, 8, 1.505, 0.7f, false, Shown::seconds},
        {"phaserEnable", "Phaser", 0, 1, 1, 0, true, Shown::onOff},
        // 1 … 200 per minute
        {"phaserSpeed", "Phaser Speed", 1.0 / 60, 10.0 / 3, 1, position(20, 1, 200), false, Shown::hertz3},
        {"phaserFeedback", "Phaser Feedback", 0, 0.8, 1, position(0.3, 0, 0.8), false, Shown::percent},
        {"phaserNotch", "Phaser Notch", 100, 3000, 1, position(1000, 100, 3000), false, Shown::hertz2},
        {"layer1Semi", "Layer 1 Semitone", -12, 12, 1, 0.5f, false, Shown::fixed},
        {"layer2Semi", "Layer 2 Semitone", -12, 12, 1, 0.5f, false, Shown::fixed},
        {"layer1Detune", "Layer 1 Detune", -1, 1, 1, 0.5f, false, Shown::fixed},
        {"layer2Detune", "Layer 2 Detune", -1, 1, 1, 0.5f, false, Shown::fixed},
        {"layer1Pan", "Layer 1 Pan", -1, 1, 1, 0.5f, false, Shown::fixed},
        {"layer2Pan", "Layer 2 Pan", -1, 1, 1, 0.5f, false, Shown::fixed},
        {"filterEnable", "Harmonic Filter Enable", 0, 1, 1, 1, false, Shown::onOff},
        {"filterCutoff", "Cutoff", 0, 10, 1, 0, false, Shown::cutoff},
        {"filterRez", "Filter Rez", 0, 20, 1, 0.15f, false, Shown::fixed},
        {"filterTracking", "Filter Key-Tracking", 0, 2, 1, 0.5f, false, Shown::tracking},
        {"filterAttack", "Filter Attack", 0, 3, 1, 0.01f, false, Shown::seconds},
        {"filterDecay", "Filter Decay", 0, 3, 1, 0.01f, false, Shown::seconds},
        {"filterSustain", "Filter Sustain", 0, 1, 1, 1, false, Shown::percent},
        {"filterRelease", "Filter Release", 0.05, 8, 1, 0.7f, false, Shown::seconds},
        {"filterStrength", "Filter Strength", 0, 25, 1, 0.5f, false, Shown::strength},
        {"tremoloDepth", "Tremolo Depth", 0, 1, 1, 0, false, Shown::percent},
    };
    return rows;
}

const Row& row(BaseParameter p) { return table()[static_cast<std::size_t>(p.rawValue())]; }

// snprintf ends the text within the 64 bytes, so a longer result would be cut off rather than
// overrun the buffer.
std::string printed(const char* format, double x) {
    char text[64];
    std::snprintf(text, sizeof text, format, x);
    return text;
}

}  // namespace

std::optional<BaseParameter> BaseParameter::fromRaw(int raw) {
    if (raw < 0 || raw >= count) return std::nullopt;
    return BaseParameter(static_cast<Value>(raw));
}

// Expands the indices 0 … 39 at compile time into one constructor call each, because the class has
// no default constructor with which an array could first be made and then filled.
std::array<BaseParameter, BaseParameter::count> BaseParameter::allCases() {
    return []<std::size_t... i>(std::index_sequence<i...>) {
        return std::array<BaseParameter, count>{BaseParameter(static_cast<Value>(i))...};
    }(std::make_index_sequence<count>());
}

std::string BaseParameter::identifier() const { return row(*this).key; }
std::string BaseParameter::displayName() const { return row(*this).displayName; }
float BaseParameter::defaultNormalizedValue() const { return row(*this).defaultNormalized; }
double BaseParameter::lowerBound() const { return row(*this).lower; }
double BaseParameter::upperBound() const { return row(*this).upper; }
bool BaseParameter::isSoundNumber() const { return row(*this).shown == Shown::updated; }
float BaseParameter::minimumValue() const { return isSoundNumber() ? static_cast<float>(row(*this).lower) : 0.0f; }
float BaseParameter::maximumValue() const { return isSoundNumber() ? static_cast<float>(row(*this).upper) : 1.0f; }
// The finite test has to come first: std::clamp compares, and every comparison with NaN is false,
// so NaN would pass through. An infinity gives the default too, not the nearer limit.
float BaseParameter::clamped(float value) const {
    if (!std::isfinite(value)) return defaultNormalizedValue();
    return std::clamp(value, minimumValue(), maximumValue());
}
double BaseParameter::taper() const { return row(*this).taper; }

// The taper bends the position before it is spread over the range: delay time at 0.1 with taper 2
// gives 0.01 + 0.99 · 0.01 = 0.0199. Rounding comes last, on the plain value, so a rounded switch
// at 0.4 gives 0 and at 0.6 gives 1.
double BaseParameter::denormalize(float normalizedValue) const {
    const Row& r = row(*this);
    const double plain = denormalized(normalizedValue, r.lower, r.upper, r.taper);
    return r.rounded ? std::round(plain) : plain;
}

double BaseParameter::defaultValue() const { return denormalize(defaultNormalizedValue()); }

// Most kinds print the plain value p, but the percent kind prints the position v: verb size at
// position 0 reads "0%" although its plain value is 0.5. Tracking is a percentage of the plain
// value instead, so position 0.5 in 0 … 2 reads "100%".
std::string BaseParameter::displayValue(float v) const {
    const double p = denormalize(v);
    switch (row(*this).shown) {
        case Shown::percent: return percentString(v);
        case Shown::fixed: return printed("%.02f", p);
        case Shown::seconds: return printed("%.02f sec", p);
        case Shown::secs: return printed("%.02f secs", p);
        case Shown::onOff: return p == 1.0 ? "On" : "Off";
        case Shown::hertz3: return decimalString(p, 3) + " Hz";
        case Shown::hertz2: return printed("%.02f Hz", p);
        case Shown::cutoff: return v == 0.0f ? "note frequency" : printed("%.02f harmonic", p);
        case Shown::tracking: return percentString(p);
        case Shown::strength: return printed("%.02fx", p);
        case Shown::updated: return "Updated";
    }
    return "";
}

// The value is the index, so the texts must keep the order of the enum, from eightBars at 0 to
// sixtyFourth at 14.
std::string Rate::description() const {
    static const char* const texts[] = {"8 bars",      "4 bars",      "3 bars",       "2 bars",   "1 bar",
                                        "1/2 note",    "1/2 triplet", "1/4 note",     "1/4 triplet",
                                        "1/8 note",    "1/8 triplet", "1/16 note",    "1/16 triplet",
                                        "1/32 note",   "1/64 note"};
    return texts[value_];
}

std::string percentString(float x) { return std::to_string(saturatingInt64(x * 100.0f)) + "%"; }
std::string percentString(double x) { return std::to_string(saturatingInt64(x * 100.0)) + "%"; }
// The format is built first: 3 places make "%.03f", whose precision is read as 3, so 2/3 gives
// "0.667".
std::string decimalString(double x, int places) { return printed(("%.0" + std::to_string(places) + "f").c_str(), x); }
