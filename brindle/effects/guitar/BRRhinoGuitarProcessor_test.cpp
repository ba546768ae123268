// The Rhino node on its unit: initial values, the setter bounds before set-up, ramps after it,
// and its sound offline against the signal blocks it is made of.
#include "brindle/effects/guitar/BRRhinoGuitarProcessor.hpp"

#include <gtest/gtest.h>

#include "brindle/effects/testing/BREffectTesting.hpp"
#include "brindle/kernels/guitar/Equalisator.hpp"
#include "brindle/kernels/guitar/RageProcessor.hpp"
#include "platform/testing/AllocationCounter.hpp"

namespace {

using BRRhinoGuitarProcessorTest = BREffectTest;

TEST_F(BRRhinoGuitarProcessorTest, ValuesReachTheKernelWithinItsBounds) {
    auto node = BRRhinoGuitarProcessor::create(sine(440, 0.1f));
    ASSERT_TRUE(node->internalAU());
    EXPECT_EQ(node->avAudioUnit()->auAudioUnit()->componentName(), "Local BRRhinoGuitarProcessor");
    auto& kernel = node->internalAU()->kernel();
    const float defaults[] = {5, 0.7f, 0, 0, 0, 1};
    for (AUParameterAddress a = 0; a < 6; ++a) EXPECT_FLOAT_EQ(kernel.getParameter(a), defaults[a]) << a;

    node->setLowGain(3);
    node->setDistortion(0);
    // Both values are brought within the unit's bounds: a low gain of 3 becomes 1 and a distortion
    // of 0 becomes 1, while the node goes on reporting 3 and 0.
    EXPECT_EQ(kernel.getParameter(2), 1.0f);
    EXPECT_EQ(kernel.getParameter(5), 1.0f);
    EXPECT_EQ(node->lowGain(), 3);
    EXPECT_EQ(node->distortion(), 0);
    node->setPreGain(2);
    EXPECT_EQ(kernel.getParameter(0), 2.0f);

    // Once the node plays, its unit is set up, so the next assignment goes to the parameter object
    // as a ramp and needs a rendered cycle to arrive.
    play(node);
    node->setPostGain(0.25);
    render(kCycle);
    EXPECT_FLOAT_EQ(kernel.data.postGain, 0.25f);
    // A value that did not change sends nothing.
    kernel.setParameter(1, 0.5f);
    // The direct kernel write left the node's stored 0.25 alone, so setValue sees no difference
    // and the 0.5 stays.
    node->setPostGain(0.25);
    EXPECT_FLOAT_EQ(kernel.getParameter(1), 0.5f);
}

TEST_F(BRRhinoGuitarProcessorTest, SoundsAsItsBlocksAndPassesWhenStopped) {
    // Neutral bands and distortion 1: post-gain × 1.25 × the saturated, filtered, pre-gained input.
    const double frequency = 330;
    const float amplitude = 0.1f;
    auto node = BRRhinoGuitarProcessor::create(sine(frequency, amplitude));
    play(node);
    auto out = render(16 * kCycle);
    ASSERT_TRUE(allFinite(out));

    RageProcessor rage(44100);
    // The filters carry state from sample to sample, so one set runs over the whole output in
    // order.
    Equalisator lo, mi, hi;
    lo.calc_filter_coeffs(7, 120, 44100, 0.75, 0, false);
    mi.calc_filter_coeffs(6, 2450, 44100, 1.7, 0, true);
    hi.calc_filter_coeffs(8, 6100, 44100, 1.6, 0, false);
    double phase = 0;
    for (std::size_t i = 0; i < out[0].size(); ++i) {
        const float x = amplitude * static_cast<float>(std::sin(phase));
        // Each sample advances the phase by about 0.047 rad (2π × 330 / 44100); wrapping at 2π
        // keeps it small however long the run.
        phase = std::fmod(phase + 2 * std::numbers::pi * frequency / 44100.0, 2 * std::numbers::pi);
        // The high band is applied first and the low band last. The factor 5 is the default
        // pre-gain, so the saturator is given peaks of 0.5.
        const float y = lo.filter(mi.filter(hi.filter(rage.doRage(x * 5, 2, 2))));
        ASSERT_NEAR(out[0][i], 0.7f * y * 1.25f, 1e-4f) << i;
    }
    EXPECT_EQ(out[0], out[1]);

    // The buffer is made outside the counted block, so that its own allocation does not add to the
    // count of the eight render calls.
    auto buffer = AVAudioPCMBuffer::create(engine()->manualRenderingFormat(), kCycle);
    {
        AllocationCounter counter;
        for (int i = 0; i < 8; ++i) engine()->renderOffline(kCycle, *buffer);
        EXPECT_EQ(counter.count(), 0u);
    }
    node->stop();
    out = render(2 * kCycle);
    EXPECT_NEAR(peak(out[0]), amplitude, 1e-3f);
}

TEST_F(BRRhinoGuitarProcessorTest, BandGainsShapeTheTone) {
    struct Case {
        const char* name;
        double low, mid, high, frequency, expectedDb, tolerance;
    };
    // The bands reach ±2, ±2.5 and ±15 dB.
    const Case cases[] = {
        {"low band lifts the bass", 1, 0, 0, 40, 2, 0.5},
        {"mid band cuts its band", 0, -1, 0, 2450, -2.5, 0.3},
        {"high band cuts the top", 0, 0, -1, 15000, -15, 1.5},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The test framework runs SetUp before the first case and TearDown after the last, so the
        // loop does both only between cases.
        if (!first) TearDown(), SetUp();  // a fresh graph for each source
        first = false;
        auto node = BRRhinoGuitarProcessor::create(sine(c.frequency, 0.01f), 1, 1);
        play(node);
        // The level with all bands at 0 is the reference; dividing by it takes out the gain common
        // to both renderings.
        const double flatLevel = rms(render(16 * kCycle)[0], 8 * kCycle);
        node->setLowGain(c.low);
        node->setMidGain(c.mid);
        node->setHighGain(c.high);
        const double level = rms(render(16 * kCycle)[0], 8 * kCycle);
        EXPECT_NEAR(20 * std::log10(level / flatLevel), c.expectedDb, c.tolerance);
    }
}

}  // namespace
