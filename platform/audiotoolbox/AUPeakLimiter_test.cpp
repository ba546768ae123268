// The limiter's per-frame work is done in chunks (the gains first, then each channel's delay); it
// must give exactly the samples of the earlier per-frame loop, for any cycles, parameters and
// channel counts, and allocate nothing while it renders.
#include "platform/audiotoolbox/AUPeakLimiter.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "platform/testing/AUPeakLimiterReference.hpp"
#include "platform/testing/AllocationCounter.hpp"

namespace {

struct Limiter : AUPeakLimiter {
    using AUPeakLimiter::AUPeakLimiter;
    using AUPeakLimiter::process;
};

std::unique_ptr<Limiter> makeLimiter(UInt32 channels) {
    AUBuiltInEffect::registerAll();
    AudioComponentDescription desc{};
    desc.componentType = 0x61756678;  // 'aufx'
    desc.componentSubType = AUPeakLimiter::kSubType;
    desc.componentManufacturer = 0x6170706C;  // 'appl'
    auto unit = std::make_unique<Limiter>(desc);
    auto format = AVAudioFormat::standard(44100, channels);
    (*unit->inputBusses())[0]->setFormat(format);
    (*unit->outputBusses())[0]->setFormat(format);
    unit->setMaximumFramesToRender(512);
    unit->allocateRenderResources();
    return unit;
}

// Loud bursts (a chord, then noise, well over the ceiling), quiet stretches (low, silent, signed
// zeros and subnormals), single spikes, and at the end infinities and NaNs; each channel its own.
std::vector<float> testSignal(std::size_t frames, unsigned channel) {
    std::mt19937 random(17 + channel);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> v(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = double(i) / 44100;
        const std::size_t stretch = i / 3000;
        switch (stretch % 5) {
            case 0: v[i] = float(1.7 * std::sin(2 * std::numbers::pi * (220 + 55 * channel) * t) + 0.9 * std::sin(2 * std::numbers::pi * 331 * t)); break;
            case 1: v[i] = 0.2f * noise(random); break;
            case 2: v[i] = 4.0f * noise(random) * float(i % 700 < 350); break;
            case 3: v[i] = i % 4 == 0 ? 0.0f : i % 4 == 1 ? -0.0f : i % 4 == 2 ? 1e-40f : 0.05f * noise(random); break;
            case 4: v[i] = i % 997 == 0 ? 6.0f : 0.3f * float(std::sin(2 * std::numbers::pi * 60 * t)); break;
        }
    }
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    for (std::size_t i = frames - 2000; i < frames; i += 250) v[i] = i % 500 ? inf : -inf;
    v[frames - 900 + channel] = nan;
    return v;
}

TEST(AUPeakLimiterTest, GivesTheEarlierLoopsSamplesBitForBit) {
    constexpr std::size_t kFrames = 45000;
    // Parameters set between cycles: attack (s), decay (s), pre-gain (dB), taken in turn.
    struct Setting {
        float attack, decay, preGain;
    };
    const Setting settings[] = {{0.012f, 0.024f, 0.0f}, {0.012f, 0.024f, 9.0f},  {0.001f, 0.001f, 20.0f},
                                {0.03f, 0.06f, 3.0f},   {0.0005f, 0.01f, -6.0f}, {0.02f, 0.005f, 40.0f},
                                {0.02f, 0.04f, -40.0f}, {0.004f, 0.03f, 12.0f}};
    for (bool skip : {true, false})
        for (UInt32 channels : {1u, 2u, 3u}) {
            SCOPED_TRACE(testing::Message() << channels << " channels, skipping at rest " << skip);
            AUPeakLimiter::skipAtRest = skip;
            auto unit = makeLimiter(channels);
            AUPeakLimiterReference reference;
            reference.prepare(44100, channels);
            std::vector<std::vector<float>> in, out(channels, std::vector<float>(kFrames)),
                expected(channels, std::vector<float>(kFrames));
            for (UInt32 c = 0; c < channels; ++c) in.push_back(testSignal(kFrames, c));
            std::mt19937 random(5);
            std::size_t allocations = 0, cycles = 0;
            for (std::size_t at = 0; at < kFrames; ++cycles) {
                // Cycle sizes from 1 to 512, with runs of the sizes hosts use.
                const std::size_t size = cycles % 3 == 0 ? std::size_t{1} << (cycles / 3 % 10) : 1 + random() % 512;
                const auto frames = static_cast<UInt32>(std::min(size, kFrames - at));
                if (cycles % 7 == 0) {
                    const Setting& s = settings[cycles / 7 % std::size(settings)];
                    unit->setValueForID(0, s.attack);
                    unit->setValueForID(1, s.decay);
                    unit->setValueForID(2, s.preGain);
                }
                const float* from[3];
                float *to[3], *ref[3];
                for (UInt32 c = 0; c < channels; ++c)
                    from[c] = in[c].data() + at, to[c] = out[c].data() + at, ref[c] = expected[c].data() + at;
                {
                    AllocationCounter counter;
                    unit->process(from, to, channels, frames);
                    allocations += counter.count();
                }
                reference.process(from, ref, channels, frames, unit->value(0), unit->value(1), unit->value(2));
                at += frames;
            }
            EXPECT_EQ(allocations, 0u);
            for (UInt32 c = 0; c < channels; ++c)
                for (std::size_t i = 0; i < kFrames; ++i)
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(out[c][i]), std::bit_cast<std::uint32_t>(expected[c][i]))
                        << "channel " << c << " frame " << i << ": " << out[c][i] << " against " << expected[c][i];
            unit->deallocateRenderResources();
        }
    AUPeakLimiter::skipAtRest = true;
}

}  // namespace

// Long silence after sound: once the lines hold only positive zeros the limiter passes them on
// without its arithmetic. Its samples must stay the reference's through the silence, a negative
// zero inside it, and the sound after it.
TEST(AUPeakLimiterTest, SilenceAtRestGivesTheReferenceSamples) {
    constexpr std::size_t kFrames = 30000;
    auto signal = [](std::size_t i, unsigned c) {
        if (i >= 2000 && i < 26000) return i == 15000 + c ? -0.0f : 0.0f;
        return float(1.5 * std::sin(0.03 * double(i) * (c + 1)));
    };
    for (bool skip : {true, false}) {
        SCOPED_TRACE(skip);
        AUPeakLimiter::skipAtRest = skip;
        auto unit = makeLimiter(2);
        unit->setValueForID(1, 0.001f);
        AUPeakLimiterReference reference;
        reference.prepare(44100, 2);
        std::vector<float> in[2], out[2], expected[2];
        for (unsigned c = 0; c < 2; ++c) {
            for (std::size_t i = 0; i < kFrames; ++i) in[c].push_back(signal(i, c));
            out[c].resize(kFrames), expected[c].resize(kFrames);
        }
        for (std::size_t at = 0, cycle = 0; at < kFrames; ++cycle) {
            const auto frames = static_cast<UInt32>(std::min<std::size_t>(cycle % 2 ? 37 : 256, kFrames - at));
            const float* from[2] = {in[0].data() + at, in[1].data() + at};
            float* to[2] = {out[0].data() + at, out[1].data() + at};
            float* ref[2] = {expected[0].data() + at, expected[1].data() + at};
            unit->process(from, to, 2, frames);
            reference.process(from, ref, 2, frames, unit->value(0), unit->value(1), unit->value(2));
            at += frames;
        }
        for (unsigned c = 0; c < 2; ++c)
            for (std::size_t i = 0; i < kFrames; ++i)
                ASSERT_EQ(std::bit_cast<std::uint32_t>(out[c][i]), std::bit_cast<std::uint32_t>(expected[c][i]))
                    << "channel " << c << " frame " << i;
        unit->deallocateRenderResources();
    }
    AUPeakLimiter::skipAtRest = true;
}
