/*
 * Plays the fixture's file, a second of 440 Hz followed by a second of 660 Hz, and measures the
 * pitch, level and silence that come out. The last test renders on a second thread while the main
 * one keeps replacing table and module.
 */
#include "brindle/kernels/generators/BRPhaseLockedVocoderDSP.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "brindle/kernels/generators/testing/BRGeneratorFixtures.hpp"
#include "brindle/kernels/testing/BRKernelHarness.hpp"
#include "platform/soundpipe/testing/sp_generate.hpp"
#include "platform/testing/AllocationCounter.hpp"

namespace {
constexpr double kRate = 44100;

spm::Signal second(BRKernelHarness& h) {
    return h.run(44100, 1024, [](std::uint32_t, std::uint64_t) { return 0.0f; })[0];
}
}  // namespace

TEST(BRPhaseLockedVocoderDSP, FreezesAtAHeldPositionAndTransposesByThePitchRatio) {
    const struct {
        // 0.5 s lies in the 440 Hz half and 1.5 s in the 660 Hz half; ratio 2 turns 440 into 880.
        float position, ratio, heard;
    } cases[] = {{0.5f, 1, 440}, {1.5f, 1, 660}, {0.5f, 2, 880}};
    for (const auto& c : cases) {
        BRDSPBase* dsp = createPhaseLockedVocoderDSP(2, kRate);
        BRSendAudioFile(*dsp, false);
        BRKernelHarness h(dsp);
        h.kernel->start();
        h.kernel->setParameter(0, c.position, true);
        h.kernel->setParameter(2, c.ratio, true);
        const auto s = second(h);
        EXPECT_NEAR(spm::peakFrequency(s, kRate, 8192, 16384), c.heard, 2.0) << c.heard;
        // Two stretches of the same second must agree within 5 percent, so a held position neither
        // fades nor swells.
        EXPECT_NEAR(spm::rms(s, 30000) / spm::rms(s, 8192, 16384), 1.0, 0.05) << "steady";
        for (std::uint32_t i = 0; i < 1024; ++i) ASSERT_EQ(h.output(0)[i], h.output(1)[i]);
    }
}

TEST(BRPhaseLockedVocoderDSP, ReadsZeroUntilSetAndIsSilentBeforeStart) {
    BRDSPBase* dsp = createPhaseLockedVocoderDSP(2, kRate);
    // Read before the file is sent, since the fixture sets all three parameters.
    for (AUParameterAddress a = 0; a < 3; ++a) EXPECT_EQ(dsp->getParameter(a), 0.0f);
    // This also sets amplitude and pitch ratio to 1, so the silence below comes from the absent
    // module and not from a zero amplitude.
    BRSendAudioFile(*dsp, false);
    BRKernelHarness h(dsp);
    // Started from creation, but no module is initialised until start().
    EXPECT_TRUE(h.kernel->isPlaying());
    EXPECT_EQ(spm::peak(second(h)), 0.0);
    h.kernel->start();
    EXPECT_GT(spm::rms(second(h), 8192), 0.1);
    // After the unit re-allocates, silence again until the next start().
    h.kernel->deinit();
    h.kernel->init(2, kRate);
    // The table outlives `init`, but the voice published there has no module.
    EXPECT_EQ(spm::peak(second(h)), 0.0);
}

TEST(BRPhaseLockedVocoderDSP, WritesOnlyTheBuffersAMonoListHas) {
    BRDSPBase* dsp = createPhaseLockedVocoderDSP(1, kRate);
    BRSendAudioFile(*dsp, false);
    BRKernelHarness h(dsp, 1, 4096, 1);
    h.kernel->start();
    h.render(4096);
    EXPECT_GT(spm::peak(spm::Signal(h.output(0), h.output(0) + 4096)), 0.1);
}

TEST(BRPhaseLockedVocoderDSP, TablesAndStartsWhileRenderingAreHandedOverWithoutHarm) {
    BRDSPBase* dsp = createPhaseLockedVocoderDSP(2, kRate);
    BRSendAudioFile(*dsp, false);
    BRKernelHarness h(dsp, 2, 512);
    h.kernel->start();
    std::atomic<bool> done{false};
    // A non-finite sample adds a million, so the single check after the join covers both
    // allocations and broken output.
    std::atomic<std::size_t> allocations{0};
    std::thread render([&] {
        while (!done.load()) {
            // The count has to be the render thread's own, as the main thread allocates a table
            // and a module in every round.
            AllocationCounter counter;
            h.render(512);
            allocations += counter.count();
            for (std::uint32_t i = 0; i < 512; ++i)
                if (!std::isfinite(h.output(0)[i])) allocations += 1000000;
        }
    });
    for (int n = 0; n < 20; ++n) {
        BRSendAudioFile(*h.kernel, false);
        // Positions run from 0 to 0.9 s: round 13 sends 0.3.
        h.kernel->setParameter(0, 0.1f * float(n % 10), true);
        h.kernel->start();
    }
    done = true;
    // Joined before `hasModule`, which reads the voice unguarded.
    render.join();
    EXPECT_EQ(allocations.load(), 0u);
    auto* vocoder = static_cast<BRPhaseLockedVocoderDSP*>(h.kernel.get());
    EXPECT_TRUE(vocoder->hasModule());
    // Two seconds at 44100, in place of the initial 4096.
    EXPECT_EQ(vocoder->tableSize(), 88200u);
}
