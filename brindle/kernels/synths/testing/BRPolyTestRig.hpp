#pragma once
// A polyphonic unit with render resources, rendered offline in cycles of a chosen size, and the
// measurements its tests take (level, frequency from zero crossings, one partial's magnitude).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "brindle/internals/BRComponent.hpp"
#include "platform/audiotoolbox/AudioBufferList.hpp"

namespace polytest {

constexpr double kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

template <class Unit>
struct Rig {
    std::shared_ptr<Unit> unit = std::make_shared<Unit>(BRComponentDescription::instrument("poly"));
    AudioBufferListPtr out = AudioBufferListCreate(2, 512 * 4);
    AudioTimeStamp ts{};
    std::vector<float> left, right;

    explicit Rig(bool allocate = true) {
        ts.mFlags = kAudioTimeStampSampleTimeValid;
        if (allocate) {
            EXPECT_TRUE(unit->allocateRenderResourcesAndReturnError(nullptr));
        }
    }
    // The next n frames, in cycles of `cycle` frames, appended to left and right.
    void render(std::size_t n, std::uint32_t cycle = 512) {
        for (std::size_t done = 0; done < n;) {
            const auto frames = static_cast<AUAudioFrameCount>(std::min<std::size_t>(cycle, n - done));
            AudioUnitRenderActionFlags flags = 0;
            for (std::uint32_t c = 0; c < 2; ++c) out->mBuffers[c].mDataByteSize = 512 * 4;
            ASSERT_EQ(unit->renderBlock()(&flags, &ts, frames, 0, out.get(), {}), noErr);
            ts.mSampleTime += frames;
            for (AUAudioFrameCount i = 0; i < frames; ++i) {
                left.push_back(AudioBufferListChannel(out.get(), 0)[i]);
                right.push_back(AudioBufferListChannel(out.get(), 1)[i]);
            }
            done += frames;
        }
    }
    // At the start of the next cycle, or `frames` into it.
    void midi(std::uint8_t status, std::uint8_t data1, std::uint8_t data2, AUEventSampleTime frames = 0) {
        const std::uint8_t bytes[3] = {status, data1, data2};
        unit->scheduleMIDIEventBlock()(AUEventSampleTimeImmediate + frames, 0, 3, bytes);
    }
    // A table of `size` points, point i = value(i / size).
    template <class F>
    void table(F&& value, std::uint32_t size = 1024) {
        unit->setupWaveform(static_cast<std::int32_t>(size));
        for (std::uint32_t i = 0; i < size; ++i) unit->setWaveformValue(value(double(i) / size), i);
    }
    // An envelope that opens and closes at once.
    void instantEnvelope() {
        unit->setAttackDuration(0);
        unit->setDecayDuration(0);
        unit->setSustainLevel(1);
        unit->setReleaseDuration(0);
    }
};

inline float one(double) { return 1.0f; }
inline float sine(double x) { return static_cast<float>(std::sin(2 * kPi * x)); }
inline float cosine(double x) { return static_cast<float>(std::cos(2 * kPi * x)); }
inline float saw(double x) { return static_cast<float>(1 - 2 * x); }

inline float peak(const std::vector<float>& s, std::size_t from = 0) {
    float p = 0;
    for (std::size_t i = from; i < s.size(); ++i) p = std::max(p, std::fabs(s[i]));
    return p;
}
inline double rms(const std::vector<float>& s, std::size_t from = 0) {
    double e = 0;
    for (std::size_t i = from; i < s.size(); ++i) e += double(s[i]) * s[i];
    return s.size() > from ? std::sqrt(e / double(s.size() - from)) : 0.0;
}
// Times (in frames) of the upward zero crossings, interpolated.
inline std::vector<double> upCrossings(const std::vector<float>& s, std::size_t from = 0) {
    std::vector<double> t;
    for (std::size_t i = std::max<std::size_t>(from, 1); i < s.size(); ++i)
        if (s[i - 1] < 0 && s[i] >= 0) t.push_back(double(i - 1) + s[i - 1] / (s[i - 1] - s[i]));
    return t;
}
inline double frequency(const std::vector<float>& s, std::size_t from = 0) {
    const auto t = upCrossings(s, from);
    return t.size() < 2 ? 0.0 : (t.size() - 1) * kRate / (t.back() - t.front());
}
// The rate of a vibrato read from the output: how often the period crosses its mean, over time.
inline double vibratoRate(const std::vector<float>& s, std::size_t from = 0) {
    const auto t = upCrossings(s, from);
    if (t.size() < 3) return 0.0;
    std::vector<double> periods;
    for (std::size_t k = 1; k < t.size(); ++k) periods.push_back(t[k] - t[k - 1]);
    double mean = 0;
    for (double p : periods) mean += p;
    mean /= double(periods.size());
    int changes = 0;
    for (std::size_t k = 1; k < periods.size(); ++k)
        if ((periods[k - 1] - mean) * (periods[k] - mean) < 0) ++changes;
    return changes / 2.0 / ((t.back() - t.front()) / kRate);
}
inline float maxDifference(const std::vector<float>& a, const std::vector<float>& b) {
    float d = a.size() == b.size() ? 0.0f : 1e9f;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) d = std::max(d, std::fabs(a[i] - b[i]));
    return d;
}

// The magnitude of the partial at f Hz (Goertzel over the samples from `from`).
inline double partial(const std::vector<float>& s, double f, std::size_t from = 0) {
    const double w = 2 * kPi * f / kRate;
    double re = 0, im = 0;
    for (std::size_t i = from; i < s.size(); ++i) {
        re += s[i] * std::cos(w * double(i));
        im += s[i] * std::sin(w * double(i));
    }
    return 2 * std::hypot(re, im) / double(s.size() - from);
}

}  // namespace polytest
