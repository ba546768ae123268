// How the built-in units sound, rendered straight through their render blocks: the peak limiter
// holds every peak at 0 dBFS once its attack has passed, the time-pitch unit moves pitch without
// changing length, and the filter units have their responses at a few frequencies.
#include "platform/audiotoolbox/AUBuiltInEffect.hpp"
#include "platform/audiotoolbox/AUPeakLimiter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "platform/audiotoolbox/AudioBufferList.hpp"
#include "platform/testing/AllocationCounter.hpp"

namespace {

constexpr double kRate = 44100;
constexpr AUAudioFrameCount kCycle = 512;

std::shared_ptr<AUBuiltInEffect> unitOf(const char (&code)[5]) {
    AUBuiltInEffect::registerAll();
    auto four = [](const char* c) {
        return static_cast<OSType>((std::uint8_t(c[0]) << 24) | (std::uint8_t(c[1]) << 16) |
                                   (std::uint8_t(c[2]) << 8) | std::uint8_t(c[3]));
    };
    AudioComponentDescription desc{};
    desc.componentType = four("aufx");
    desc.componentSubType = four(code);
    desc.componentManufacturer = four("appl");
    auto unit = std::dynamic_pointer_cast<AUBuiltInEffect>(AUAudioUnit::instantiate(desc));
    EXPECT_TRUE(unit) << code;
    return unit;
}

// Renders the signal (the same on both channels) in cycles of `cycle` frames and returns channel 0;
// counts what the cycles allocate.
std::vector<float> render(AUBuiltInEffect& unit, const std::vector<float>& signal, std::size_t* allocations = nullptr,
                          AUAudioFrameCount cycle = kCycle) {
    unit.setMaximumFramesToRender(std::max(cycle, kCycle));
    unit.allocateRenderResources();
    std::vector<float> out(signal.size());
    auto list = AudioBufferListCreate(2, cycle * sizeof(float));
    std::size_t position = 0;
    // The input at the time asked for: a unit reading at another rate pulls its own chunks.
    AURenderPullInputBlock pull = [&](AudioUnitRenderActionFlags*, const AudioTimeStamp* at, AUAudioFrameCount frames,
                                      NSInteger, AudioBufferList* in) {
        const auto from = static_cast<std::size_t>(at->mSampleTime);
        for (UInt32 c = 0; c < in->mNumberBuffers; ++c)
            for (AUAudioFrameCount i = 0; i < frames; ++i)
                AudioBufferListChannel(in, c)[i] = from + i < signal.size() ? signal[from + i] : 0.0f;
        return AUAudioUnitStatus{noErr};
    };
    AudioTimeStamp ts{};
    ts.mFlags = kAudioTimeStampSampleTimeValid;
    AllocationCounter counter;
    for (; position < signal.size(); position += cycle) {
        const auto frames = static_cast<AUAudioFrameCount>(std::min<std::size_t>(cycle, signal.size() - position));
        for (UInt32 c = 0; c < 2; ++c) list->mBuffers[c].mDataByteSize = frames * sizeof(float);
        AudioUnitRenderActionFlags flags = 0;
        ts.mSampleTime = double(position);
        EXPECT_EQ(unit.renderBlock()(&flags, &ts, frames, 0, list.get(), pull), noErr);
        for (AUAudioFrameCount i = 0; i < frames; ++i) out[position + i] = AudioBufferListChannel(list.get(), 0)[i];
    }
    if (allocations) *allocations = counter.count();
    unit.deallocateRenderResources();
    return out;
}

std::vector<float> sine(double frequency, float amplitude, double seconds) {
    std::vector<float> v(static_cast<std::size_t>(seconds * kRate));
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * frequency * double(i) / kRate));
    return v;
}

float peak(const std::vector<float>& v, std::size_t from, std::size_t to) {
    float p = 0;
    for (std::size_t i = from; i < to && i < v.size(); ++i) p = std::max(p, std::fabs(v[i]));
    return p;
}

double rms(const std::vector<float>& v, std::size_t from, std::size_t to) {
    double s = 0;
    for (std::size_t i = from; i < to; ++i) s += double(v[i]) * v[i];
    return std::sqrt(s / double(to - from));
}

// The strongest frequency between 100 and 1200 Hz (1 Hz steps, Goertzel) between two points.
double frequencyOf(const std::vector<float>& v, std::size_t from, std::size_t to) {
    double best = 0, bestPower = -1;
    for (double f = 100; f <= 1200; f += 1) {
        const double k = 2 * std::cos(2 * std::numbers::pi * f / kRate);
        double s1 = 0, s2 = 0;
        for (std::size_t i = from; i < to; ++i) {
            const double s0 = v[i] + k * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        const double power = s1 * s1 + s2 * s2 - k * s1 * s2;
        if (power > bestPower) bestPower = power, best = f;
    }
    return best;
}

TEST(AUBuiltInEffectTest, PeakLimiterHoldsEveryPeakAtFullScaleAfterItsAttack) {
    // A loud sine with a sudden transient in the middle, pushed further by the pre-gain.
    auto signal = sine(220, 0.9f, 1.0);
    for (std::size_t i = 22050; i < 22100; ++i) signal[i] = 3.0f;
    auto limiter = unitOf("lmtr");
    limiter->setValueForID(2, 12);  // +12 dB: peaks near 3.6 and 12
    std::size_t allocations = 1;
    const auto out = render(*limiter, signal, &allocations);
    const auto attack = static_cast<std::size_t>(0.012 * kRate);
    EXPECT_LE(peak(out, attack, out.size()), 1.0f);
    EXPECT_GT(peak(out, attack, out.size()), 0.95f);  // limited, not silenced
    EXPECT_EQ(allocations, 0u);

    // A quiet signal comes out at its level, after the look-ahead.
    auto quiet = unitOf("lmtr");
    const auto calm = render(*quiet, sine(220, 0.25f, 0.5));
    EXPECT_NEAR(peak(calm, 4410, calm.size()), 0.25f, 0.01f);
}

TEST(AUBuiltInEffectTest, PeakLimiterAtRestGivesTheFullComputationsSamples) {
    // Quiet, loud (limited), quiet again: the cycles at rest take a shorter road to the same samples.
    auto signal = sine(220, 0.5f, 1.0);
    for (std::size_t i = 15000; i < 20000; ++i) signal[i] *= 3.0f;
    std::vector<float> outputs[2];
    for (bool skip : {true, false}) {
        AUPeakLimiter::skipAtRest = skip;
        auto limiter = unitOf("lmtr");
        limiter->setValueForID(2, 3);
        outputs[skip] = render(*limiter, signal);
    }
    AUPeakLimiter::skipAtRest = true;
    EXPECT_GT(peak(outputs[1], 17000, 19000), 0.95f);  // limited...
    EXPECT_NEAR(peak(outputs[1], 30000, 44100), 0.5f * std::pow(10.0f, 3.0f / 20), 0.005f);  // ...then at rest
    EXPECT_EQ(outputs[0], outputs[1]);
}

// A change scheduled at a sample time is heard from its frame (behind the limiter's look-ahead),
// however the cycles fall around it.
TEST(AUBuiltInEffectTest, AScheduledChangeTakesEffectAtItsFrameInAnyCycles) {
    const auto signal = sine(220, 0.5f, 0.3);
    const auto plain = [&](AUAudioFrameCount cycle) { return render(*unitOf("lmtr"), signal, nullptr, cycle); };
    const std::vector<float> unchanged = plain(kCycle);
    for (AUAudioFrameCount cycle : {kCycle, AUAudioFrameCount{300}, AUAudioFrameCount{37}, AUAudioFrameCount{4096}}) {
        SCOPED_TRACE(cycle);
        auto limiter = unitOf("lmtr");
        limiter->scheduleParameterBlock()(5003, 0, 2, -20);  // preGain, dB
        const auto out = render(*limiter, signal, nullptr, cycle);
        std::size_t first = 0;
        while (first < out.size() && out[first] == unchanged[first]) ++first;
        // The look-ahead of 12 ms is 529 frames; the interpolated read lags one frame less.
        EXPECT_EQ(first, 5003u + 528u);
        for (std::size_t i = first; i < out.size(); ++i)
            ASSERT_NEAR(out[i], 0.1f * unchanged[i], 1e-6f) << "frame " << i;
    }
}

// At full feedback either way the delay's echoes still die away, a steady level too (which its
// low-pass passes whole): each pass takes at most 0.95 of it, so the last quarter second of
// echoes holds far less than the one before.
TEST(AUBuiltInEffectTest, DelayEchoesDieAwayAtFullFeedback) {
    for (float feedback : {100.0f, -100.0f}) {
        SCOPED_TRACE(feedback);
        auto delay = unitOf("dely");
        delay->setValueForID(0, 0.01f);
        delay->setValueForID(1, feedback);
        delay->setValueForID(2, 22050);
        delay->setValueForID(3, 100);
        std::vector<float> step(44100);
        std::fill(step.begin(), step.begin() + 4410, 0.5f);
        const auto out = render(*delay, step);
        EXPECT_GT(rms(out, 22050, 33075), 1e-4);
        EXPECT_LT(rms(out, 33075, 44100), 0.5 * rms(out, 22050, 33075));
    }
}

// Fed finite noise, every built-in unit gives finite, bounded samples with each parameter at either
// end of its range (where the tree holds anything past them, NaN at the lower end) and with all of
// them at one end together, for a second.
TEST(AUBuiltInEffectTest, FiniteInputGivesFiniteBoundedOutputAtEverySetting) {
    std::vector<float> noise(44100);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> d(-0.5f, 0.5f);
    for (float& x : noise) x = d(rng);
    for (const char* code : {"lmtr", "dcmp", "dely", "mrev", "rvb2", "dist", "tmpt", "vari", "lpas", "hpas", "bpas",
                             "lshf", "hshf", "pmeq"}) {
        const char four[5] = {code[0], code[1], code[2], code[3], 0};
        const auto parameters = unitOf(four)->parameterTree()->allParameters();
        std::vector<std::vector<std::pair<AudioUnitParameterID, float>>> settings;
        for (const bool upper : {false, true}) {
            std::vector<std::pair<AudioUnitParameterID, float>> all;
            for (const auto& p : parameters) {
                const auto id = static_cast<AudioUnitParameterID>(p->address());
                settings.push_back({{id, upper ? p->maxValue() : p->minValue()}});
                all.emplace_back(id, upper ? p->maxValue() : p->minValue());
            }
            settings.push_back(all);
        }
        for (const auto& setting : settings) {
            auto unit = unitOf(four);
            std::string label = code;
            for (auto [id, v] : setting) unit->setValueForID(id, v), label += " " + std::to_string(id) + "=" + std::to_string(v);
            SCOPED_TRACE(label);
            const auto out = render(*unit, noise);
            const auto bad = std::find_if(out.begin(), out.end(), [](float x) { return !std::isfinite(x); });
            EXPECT_EQ(bad, out.end()) << "not finite at frame " << (bad - out.begin());
            EXPECT_LT(peak(out, 0, out.size()), 1000.0f);
        }
    }
}

TEST(AUBuiltInEffectTest, TimePitchMovesPitchNotLength) {
    struct Case {
        float cents;
        double expected;
    };
    for (Case c : {Case{1200, 880}, Case{-1200, 220}, Case{700, 440 * std::pow(2.0, 7.0 / 12)}, Case{0, 440}}) {
        SCOPED_TRACE(c.cents);
        auto unit = unitOf("tmpt");
        unit->setValueForID(1, c.cents);
        // Half a second of tone, then half a second of silence.
        auto signal = sine(440, 0.5f, 0.5);
        signal.resize(static_cast<std::size_t>(kRate), 0.0f);
        const auto out = render(*unit, signal);
        // Within a quarter tone: the splices of the sweeping taps put the strongest line a little
        // off the shifted tone, by up to half the splice rate (about 10 Hz an octave down).
        EXPECT_NEAR(frequencyOf(out, 8820, 19845), c.expected, c.expected * 0.03);
        // The tone lasts as long as it did (within the shifter's window), and no longer.
        EXPECT_GT(rms(out, 17640, 22050), 0.2);
        EXPECT_LT(rms(out, 26460, 44100), 0.01);
    }
}

TEST(AUBuiltInEffectTest, RateChangesTheTempoAndVarispeedThePitchWithIt) {
    struct Case {
        const char* name;
        char code[5];
        float rate;
        double seconds, frequency;  // how long half a second of 440 Hz lasts, and at what pitch
    };
    const Case cases[] = {
        {"time-pitch twice as fast", "tmpt", 2, 0.25, 440},
        {"time-pitch half as fast", "tmpt", 0.5, 1.0, 440},
        {"varispeed twice as fast", "vari", 2, 0.25, 880},
        {"varispeed half as fast", "vari", 0.5, 1.0, 220},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto unit = unitOf(c.code);
        unit->setValueForID(0, c.rate);
        EXPECT_EQ(unit->valueForID(0), c.rate);
        auto signal = sine(440, 0.5f, 0.5);
        signal.resize(static_cast<std::size_t>(1.5 * kRate), 0.0f);
        std::size_t allocations = 0;
        const auto out = render(*unit, signal, &allocations);
        EXPECT_EQ(allocations, 0u);
        const auto end = static_cast<std::size_t>(c.seconds * kRate);
        EXPECT_NEAR(frequencyOf(out, end / 4, end * 3 / 4), c.frequency, c.frequency * 0.03);
        EXPECT_GT(rms(out, end / 4, end * 3 / 4), 0.2);
        // Over when the faster or slower tone is, give or take the shifter's window.
        EXPECT_LT(rms(out, end + 4096, end + 8192), 0.02);
        EXPECT_GT(rms(out, end - 2048, end - 1024), 0.1);
    }
}

TEST(AUBuiltInEffectTest, FilterUnitsHaveTheirResponses) {
    struct Case {
        const char* name;
        char code[5];
        std::vector<std::pair<AudioUnitParameterID, float>> settings;
        double frequency, expectedDb, tolerance;
    };
    const Case cases[] = {
        {"low-pass passes below", "lpas", {{0, 1000}}, 100, 0, 0.2},
        {"low-pass at its cutoff", "lpas", {{0, 1000}}, 1000, -3.01, 0.3},
        {"low-pass above", "lpas", {{0, 1000}}, 8000, -36, 3},
        {"low-pass resonance peaks", "lpas", {{0, 1000}, {1, 12}}, 1000, 9, 3},
        {"high-pass passes above", "hpas", {{0, 1000}}, 10000, 0, 0.2},
        {"high-pass below", "hpas", {{0, 1000}}, 125, -36, 3},
        {"band-pass at its centre", "bpas", {{0, 5000}, {1, 600}}, 5000, 0, 0.3},
        {"band-pass far below", "bpas", {{0, 5000}, {1, 600}}, 500, -20, 6},
        {"low shelf lifts the bass", "lshf", {{0, 100}, {1, 12}}, 20, 12, 1},
        {"low shelf leaves the top", "lshf", {{0, 100}, {1, 12}}, 5000, 0, 0.3},
        {"high shelf cuts the top", "hshf", {{0, 10000}, {1, -12}}, 20000, -12, 1.5},
        {"high shelf leaves the bass", "hshf", {{0, 10000}, {1, -12}}, 500, 0, 0.3},
        {"parametric boosts its centre", "pmeq", {{0, 2000}, {1, 1}, {2, 10}}, 2000, 10, 0.3},
        {"parametric leaves far bands", "pmeq", {{0, 2000}, {1, 1}, {2, 10}}, 60, 0, 0.5},
        {"values outside the range are held", "pmeq", {{0, 2000}, {1, 1}, {2, 60}}, 2000, 20, 0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto unit = unitOf(c.code);
        for (auto [id, value] : c.settings) unit->setValueForID(id, value);
        const auto out = render(*unit, sine(c.frequency, 0.1f, 0.5));
        const double db = 20 * std::log10(rms(out, 11025, out.size()) / (0.1 / std::sqrt(2.0)));
        if (c.expectedDb < -15)
            EXPECT_LT(db, c.expectedDb + c.tolerance);
        else
            EXPECT_NEAR(db, c.expectedDb, c.tolerance);
    }
}

}  // namespace
