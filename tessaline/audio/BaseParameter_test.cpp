/*
 * Checks the parameter table against a separately written list of expected values, then the
 * conversions, texts and raw-value limits one by one. The first test walks both tables by raw
 * value and also builds an instrument parameter from each row, so the table and the audio-unit
 * parameter made from it are held to the same numbers. A change to a range, default, taper or text
 * in the code has to be repeated in the list here.
 */
#include "tessaline/audio/BaseParameter.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "tessaline/audio/InstrumentParameter.hpp"

namespace {

// A second transcription of the forty rows, kept apart from the code's table on purpose.
struct Expected {
    const char* key;
    const char* name;
    float maximum;  // of the audio-unit parameter
    float defaultNormalized;
    double at0, atDefault, at1;  // NAN: not a plain value
    const char* textAtDefault;
};

// Entries are matched by position with the raw value, so they follow the enum's order. The array's
// size is fixed by the count: an extra entry fails to compile, while a missing one leaves a zeroed
// entry at the end with a null key.
const Expected rows[BaseParameter::count] = {
    {"volumeControl", "Volume", 1, 0.777f, 0, 0.8547, 1.1, "77%"},
    {"layer1Volume", "Layer 1 Volume", 1, 0.6f, 0, 6, 10, "6.00"},
    {"layer2Volume", "Layer 2 Volume", 1, 0.6f, 0, 6, 10, "6.00"},
    {"layer1Sound", "Layer 1 Sound", 10000, 2, 0, NAN, 10000, "Updated"},
    {"layer2Sound", "Layer 2 Sound", 10000, 20, 0, NAN, 10000, "Updated"},
    {"verbEnable", "Verb Enable", 1, 0, 0, 0, 1, "Off"},
    {"verbSize", "Verb Size", 1, 0.5f, 0.5, 0.745, 0.99, "50%"},
    {"verbMix", "Verb Mix", 1, 0.5f, 0, 0.5, 1, "50%"},
    {"limiterAmount", "Limiter Amount", 1, 0, 0, 0, 1, "0%"},
    {"autopanAmount", "Autopan Amount", 1, 0, 0, 0, 1, "0%"},
    {"delayEnable", "Delay Enable", 1, 0, 0, 0, 1, "Off"},
    {"delayTime", "Delay Time", 1, 0.1f, 0.01, 0.0199, 1, "0.02 secs"},
    {"delayFeedback", "Delay Feedback", 1, 0.5f, 0, 0.5, 1, "50%"},
    {"delayMix", "Delay Mix", 1, 0.5f, 0, 0.5, 1, "50%"},
    {"monoEnable", "Mono Enable", 1, 0, 0, 0, 1, "Off"},
    {"glideTime", "Glide Time", 1, 0, 0, 0, 0.5, "0%"},
    {"attack", "Attack", 1, 0.01f, 0, 0.03, 3, "0.03 sec"},
    {"decay", "Decay", 1, 0.01f, 0, 0.03, 3, "0.03 sec"},
    {"sustain", "Sustain", 1, 1, 0, 1, 1, "100%"},
    {"release", "Release", 1, 0.7f, 0.05, 4.698, 8, "4.70 sec"},
    {"phaserEnable", "Phaser", 1, 0, 0, 0, 1, "Off"},
    {"phaserSpeed", "Phaser Speed", 1, 19.0f / 199.0f, 1.0 / 60, 1.0 / 3, 10.0 / 3, "0.333 Hz"},
    {"phaserFeedback", "Phaser Feedback", 1, 0.375f, 0, 0.3, 0.8, "37%"},
    {"phaserNotch", "Phaser Notch", 1, 900.0f / 2900.0f, 100, 1000, 3000, "1000.00 Hz"},
    {"layer1Semi", "Layer 1 Semitone", 1, 0.5f, -12, 0, 12, "0.00"},
    {"layer2Semi", "Layer 2 Semitone", 1, 0.5f, -12, 0, 12, "0.00"},
    {"layer1Detune", "Layer 1 Detune", 1, 0.5f, -1, 0, 1, "0.00"},
    {"layer2Detune", "Layer 2 Detune", 1, 0.5f, -1, 0, 1, "0.00"},
    {"layer1Pan", "Layer 1 Pan", 1, 0.5f, -1, 0, 1, "0.00"},
    {"layer2Pan", "Layer 2 Pan", 1, 0.5f, -1, 0, 1, "0.00"},
    {"filterEnable", "Harmonic Filter Enable", 1, 1, 0, 1, 1, "On"},
    {"filterCutoff", "Cutoff", 1, 0, 0, 0, 10, "note frequency"},
    {"filterRez", "Filter Rez", 1, 0.15f, 0, 3, 20, "3.00"},
    {"filterTracking", "Filter Key-Tracking", 1, 0.5f, 0, 1, 2, "100%"},
    {"filterAttack", "Filter Attack", 1, 0.01f, 0, 0.03, 3, "0.03 sec"},
    {"filterDecay", "Filter Decay", 1, 0.01f, 0, 0.03, 3, "0.03 sec"},
    {"filterSustain", "Filter Sustain", 1, 1, 0, 1, 1, "100%"},
    {"filterRelease", "Filter Release", 1, 0.7f, 0.05, 5.615, 8, "5.61 sec"},
    {"filterStrength", "Filter Strength", 1, 0.5f, 0, 12.5, 25, "12.50x"},
    {"tremoloDepth", "Tremolo Depth", 1, 0, 0, 0, 1, "0%"},
};

}  // namespace

TEST(BaseParameter, EveryRowOfTheTable) {
    const auto all = BaseParameter::allCases();
    for (int raw = 0; raw < BaseParameter::count; ++raw) {
        SCOPED_TRACE(raw);
        const Expected& e = rows[raw];
        const BaseParameter p = all[static_cast<std::size_t>(raw)];
        // An assertion rather than an expectation, because a wrong raw value here would make the
        // comparisons that follow pair the wrong rows.
        ASSERT_EQ(p.rawValue(), raw);
        EXPECT_EQ(p.identifier(), e.key);
        EXPECT_EQ(p.displayName(), e.name);
        EXPECT_FLOAT_EQ(p.defaultNormalizedValue(), e.defaultNormalized);
        // The ends of the range do not depend on the taper, so an error in a bound shows here and
        // an error in the taper shows at the default below.
        EXPECT_NEAR(p.denormalize(0), e.at0, 1e-9);
        EXPECT_NEAR(p.denormalize(1), e.at1, 1e-9);
        // The sound rows hold NAN here: their defaults 2 and 20 are sound numbers, not positions,
        // so converting them through the range would give nothing meaningful.
        if (!std::isnan(e.atDefault)) {
            // The tolerance allows for the expected column being written to a few decimals, such
            // as 4.698 for the release.
            EXPECT_NEAR(p.denormalize(p.defaultNormalizedValue()), e.atDefault, 5e-4);
            EXPECT_DOUBLE_EQ(p.defaultValue(), p.denormalize(p.defaultNormalizedValue()));
        }
        // These texts also pin down rounding. The phaser feedback's 37.5 percent is cut to "37%",
        // and the filter release reads "5.61 sec" because 0.7f lies slightly below 0.7, which puts
        // the value just under 5.615.
        EXPECT_EQ(p.displayValue(p.defaultNormalizedValue()), e.textAtDefault);

        InstrumentParameter ip(p, p.defaultNormalizedValue());
        EXPECT_EQ(ip.param->identifier(), std::string("tessaline") + e.key);
        EXPECT_EQ(ip.param->displayName(), e.name);
        EXPECT_EQ(ip.param->address(), static_cast<AUParameterAddress>(raw));
        EXPECT_EQ(ip.param->minValue(), 0.0f);
        EXPECT_EQ(ip.param->maxValue(), e.maximum);
        // The sound rows are the ones with a maximum above 1, so that column also decides which
        // unit is expected.
        EXPECT_EQ(ip.param->unit(),
                  e.maximum > 1 ? AudioUnitParameterUnit::Indexed : AudioUnitParameterUnit::Generic);
        EXPECT_EQ(ip.param->value(), e.defaultNormalized);
        EXPECT_TRUE(ip.midiControllers.empty());
        EXPECT_FALSE(ip.defaultOverride);
    }
}

TEST(BaseParameter, TapersRoundingAndTexts) {
    EXPECT_NEAR(BaseParameter(BaseParameter::delayTime).denormalize(0.1f), 0.0199, 1e-6);
    // The two releases share the range 0.05 … 8 and differ in taper alone: 0.7 to the power 1.505
    // is about 0.585, which gives 4.698, while the straight filter release gives 0.05 + 7.95 · 0.7
    // = 5.615.
    EXPECT_NEAR(BaseParameter(BaseParameter::release).denormalize(0.7f), 4.698, 1e-3);
    EXPECT_NEAR(BaseParameter(BaseParameter::filterRelease).denormalize(0.7f), 5.615, 1e-6);
    EXPECT_EQ(BaseParameter(BaseParameter::filterCutoff).displayValue(0.5f), "5.00 harmonic");
    EXPECT_EQ(BaseParameter(BaseParameter::filterTracking).displayValue(0.5f), "100%");
    EXPECT_EQ(BaseParameter(BaseParameter::mainVolume).displayValue(0.777f), "77%");
    EXPECT_EQ(BaseParameter(BaseParameter::verbEnable).denormalize(0.4f), 0);
    EXPECT_EQ(BaseParameter(BaseParameter::verbEnable).denormalize(0.6f), 1);
    EXPECT_EQ(BaseParameter(BaseParameter::verbEnable).displayValue(0.6f), "On");
    // This switch is not rounded, unlike the verb's above: 0.6 stays 0.6, and the text is "On" at
    // exactly 1 alone.
    EXPECT_NEAR(BaseParameter(BaseParameter::filterEnable).denormalize(0.6f), 0.6, 1e-7);
    EXPECT_EQ(BaseParameter(BaseParameter::filterEnable).displayValue(0.6f), "Off");
    EXPECT_EQ(BaseParameter(BaseParameter::layer1Semi).denormalize(0.5f), 0);
    // percent texts take the normalized value, not the plain one
    EXPECT_EQ(BaseParameter(BaseParameter::verbSize).displayValue(0.0f), "0%");
    // Tells cutting toward zero from rounding down: -1.9 becomes -1, where rounding down would
    // give -2.
    EXPECT_EQ(percentString(-0.019), "-1%");
    EXPECT_EQ(decimalString(2.0 / 3, 3), "0.667");
}

TEST(BaseParameter, RawValuesOutsideTheCasesGiveNothing) {
    // Takes the last valid value and the first invalid one on both sides, so a count that drifts
    // from the enum's end shows up here.
    EXPECT_EQ(BaseParameter::fromRaw(39), BaseParameter(BaseParameter::tremoloDepth));
    EXPECT_FALSE(BaseParameter::fromRaw(40));
    EXPECT_FALSE(BaseParameter::fromRaw(-1));
    EXPECT_EQ(VelocityTaper::fromRaw(2), VelocityTaper(VelocityTaper::hard));
    EXPECT_FALSE(VelocityTaper::fromRaw(3));
    EXPECT_EQ(Rate::fromRaw(14)->description(), "1/64 note");
    EXPECT_EQ(Rate::fromRaw(6)->description(), "1/2 triplet");
    EXPECT_FALSE(Rate::fromRaw(15));
}
