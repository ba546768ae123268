// The noise, struck and voiced generator kernels measured: the brownian amplitude, one strike per
// trigger (also one sent while stopped), the plucked string's jump to a new note, the vocal
// tract's pitch.
#include <gtest/gtest.h>

#include "brindle/kernels/generators/BRBrownianNoiseDSP.hpp"
#include "brindle/kernels/generators/BRDripDSP.hpp"
#include "brindle/kernels/generators/BRMetalBarDSP.hpp"
#include "brindle/kernels/generators/BRPluckedStringDSP.hpp"
#include "brindle/kernels/generators/BRVocalTractDSP.hpp"
#include "brindle/kernels/testing/BRKernelHarness.hpp"
#include "platform/soundpipe/testing/sp_generate.hpp"

namespace {
constexpr double kRate = 44100;

// Copies the first n samples that the latest render left in output c; n must not exceed the
// buffer.
spm::Signal channel(const BRKernelHarness& h, std::uint32_t c, std::uint32_t n) {
    return spm::Signal(h.output(c), h.output(c) + n);
}

// Frames, from the start of a render, until the output first moves.
std::uint32_t onset(const BRKernelHarness& h, std::uint32_t n) {
    for (std::uint32_t i = 0; i < n; ++i)
        if (h.output(0)[i] != 0.0f) return i;
    // Returning n means silence throughout, so a check for an early onset fails on a silent kernel
    // too.
    return n;
}
}  // namespace

TEST(BRStruckKernels, BrownianNoiseAtHalfAmplitudeIsExactlyHalf) {
    // Comparing sample by sample needs both kernels to produce the same noise sequence.
    BRKernelHarness full(createBrownianNoiseDSP(2, kRate)), half(createBrownianNoiseDSP(2, kRate));
    half.kernel->setParameter(0, 0.5f, true);
    full.render(4096);
    half.render(4096);
    // Halving a float of this size is exact, hence equality without tolerance. Both channels are
    // held against channel 0 of the full one, which also shows that they match each other.
    for (std::uint32_t i = 0; i < 4096; ++i)
        for (std::uint32_t c = 0; c < 2; ++c) ASSERT_EQ(half.output(c)[i], full.output(0)[i] * 0.5f) << i;
    // Two silent kernels would pass the comparison above.
    EXPECT_GT(spm::rms(channel(full, 0, 4096)), 0.01);
}

TEST(BRStruckKernels, BarAndDripStrikeOncePerTriggerAndATriggerWhileStoppedWaitsForStart) {
    for (auto* factory : {createMetalBarDSP, createDripDSP}) {
        BRKernelHarness h(factory(2, kRate), 2, 4096);
        h.render(512);
        EXPECT_EQ(spm::peak(channel(h, 0, 512)), 0.0) << "silent until struck";
        h.kernel->trigger();
        h.render(4096);
        EXPECT_LT(onset(h, 4096), 64u);
        const double struck = spm::peak(channel(h, 0, 4096));
        EXPECT_GT(struck, 1e-3);
        // Once: the trigger is taken, and later renders only ring down.
        auto* bar = dynamic_cast<BRMetalBarDSP*>(h.kernel.get());
        // Just one of the two casts succeeds for each factory, and the checks below ask the one
        // that is not null.
        auto* drip = dynamic_cast<BRDripDSP*>(h.kernel.get());
        EXPECT_FALSE(bar ? bar->triggerPending() : drip->triggerPending());
        // 40 renders of 4096 are 163840 frames, about 3.7 s of ringing down; only the last is
        // measured.
        for (int n = 0; n < 40; ++n) h.render(4096);
        const double later = spm::peak(channel(h, 0, 4096));
        EXPECT_LT(later, struck * 0.5);
        h.kernel->stop();
        h.kernel->trigger();
        h.render(4096);
        EXPECT_TRUE(bar ? bar->triggerPending() : drip->triggerPending()) << "kept while stopped";
        h.kernel->start();
        h.render(4096);
        // Measured against the faded tail, so leftover ringing cannot pass for a new strike.
        EXPECT_GT(spm::peak(channel(h, 0, 4096)), later * 2) << "sounds after start";
        EXPECT_FALSE(bar ? bar->triggerPending() : drip->triggerPending());
    }
}

TEST(BRStruckKernels, PluckedStringJumpsToItsNewNoteAtTheNextFrame) {
    const struct {
        // 220 is played as sent; 55 lies below the string's lowest 110 and is raised an octave, to
        // 110.
        float frequency, heard;
    } cases[] = {{220, 220}, {55, 110}};
    for (const auto& c : cases) {
        BRKernelHarness h(createPluckedStringDSP(2, kRate), 2, 8192);
        h.kernel->triggerFrequencyAmplitude(c.frequency, 0.8f);
        // Read before any render, so the ramps must have jumped and not begun to glide.
        EXPECT_FLOAT_EQ(h.kernel->getParameter(0), c.frequency);
        EXPECT_FLOAT_EQ(h.kernel->getParameter(1), 0.8f);
        h.render(256);  // struck on every frame of this render
        EXPECT_EQ(onset(h, 256), 0u);
        h.render(8192);  // rings on
        const auto s = channel(h, 0, 8192);
        // One percent allows 2.2 Hz at 220 and 1.1 Hz at 110.
        EXPECT_NEAR(spm::fundamental(s, kRate, 0, 4096), c.heard, c.heard * 0.01) << c.frequency;
        EXPECT_LE(spm::peak(s), 0.8);
        EXPECT_GT(spm::peak(s), 0.2);
    }
    // A stopped render takes the trigger too, so that pluck never sounds.
    BRKernelHarness h(createPluckedStringDSP(2, kRate));
    h.kernel->stop();
    h.kernel->trigger();
    // `process` clears the pending flag even though the kernel is stopped, so the render after
    // `start` finds no strike.
    h.render(256);
    h.kernel->start();
    h.render(256);
    EXPECT_EQ(spm::peak(channel(h, 0, 256)), 0.0);
}

TEST(BRStruckKernels, VocalTractSingsAtItsGlottalFrequencyOnceStarted) {
    // The buffer holds 44100 frames because the second render below asks for a whole second at
    // once.
    BRKernelHarness h(createVocalTractDSP(2, kRate), 2, 44100);
    h.render(1024);
    EXPECT_EQ(spm::peak(channel(h, 0, 1024)), 0.0) << "waits for start";
    h.kernel->start();
    h.render(44100);
    const auto s = channel(h, 0, 44100);
    // Measured from half a second in, past the onset. No parameter is sent, so 160 is the kernel's
    // default frequency.
    EXPECT_NEAR(spm::fundamental(s, kRate, 22050, 8192), 160.0, 3.0);
    EXPECT_GT(spm::rms(s, 22050), 0.01);
}
