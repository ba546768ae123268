/*
 * Plays tables whose output can be worked out by hand and compares pitch, level, start phase and
 * silence. A helper runs one oscillator sample by sample and also checks that computing allocates
 * nothing. The last test drives three oscillators in step, by skips, by blocks and by single
 * values, and holds them to identical samples and phases.
 */
#include "platform/soundpipe/sp_osc.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/soundpipe/testing/sp_measure.hpp"
#include "platform/testing/AllocationCounter.hpp"

namespace {
struct OscCase {
    std::size_t tableSize;
    float freq;
    float amp;
};

spm::Signal play(sp_data* sp, sp_ftbl* ft, float freq, float amp, std::size_t n, float phase = 0) {
    sp_osc* osc = nullptr;
    sp_osc_create(&osc);
    sp_osc_init(sp, osc, ft, phase);
    // Set after init, which puts freq back to 440 and amp to 0.2.
    osc->freq = freq;
    osc->amp = amp;
    spm::Signal out(n);
    // Made after the module and the output buffer, so their allocations stay out of the count.
    AllocationCounter counter;
    for (auto& v : out) sp_osc_compute(sp, osc, nullptr, &v);
    EXPECT_EQ(counter.count(), 0u);
    sp_osc_destroy(&osc);
    return out;
}
}  // namespace

TEST(sp_osc, PlaysItsTableAtTheSetFrequencyAndAmplitude) {
    spm::Context sp(44100);
    // 441 Hz steps 0.01 of a cycle, or 40.96 points of 4096, so reads fall between points. The
    // negative frequency runs the table backwards.
    for (OscCase c : {OscCase{4096, 441.0f, 0.5f}, OscCase{100, 1000.0f, 1.0f}, OscCase{4096, 27.5f, 2.0f},
                      OscCase{257, -300.0f, 1.0f}}) {
        sp_ftbl* ft = nullptr;
        sp_ftbl_create(sp, &ft, c.tableSize);
        for (std::size_t i = 0; i < c.tableSize; ++i) ft->tbl[i] = std::sin(2 * M_PI * i / c.tableSize);
        auto out = play(sp, ft, c.freq, c.amp, 44100);
        SCOPED_TRACE(c.freq);
        // Zero crossings do not show direction, hence the absolute value for -300 Hz.
        EXPECT_NEAR(spm::zeroCrossingFrequency(out, 44100), std::fabs(c.freq), std::fabs(c.freq) * 1e-3);
        EXPECT_NEAR(spm::peak(out), c.amp, c.amp * 0.01);
        sp_ftbl_destroy(&ft);
    }
}

TEST(sp_osc, StartsAtItsInitialPhaseAndIsSilentWithoutATable) {
    spm::Context sp;
    sp_ftbl* ft = nullptr;
    sp_ftbl_create(sp, &ft, 4);
    ft->tbl[0] = 0.1f; ft->tbl[1] = 0.2f; ft->tbl[2] = 0.3f; ft->tbl[3] = 0.4f;
    // Phase 0.5 of 4 points is position 2, exactly on a point, so no interpolation enters. Below,
    // 1.25 keeps its fraction 0.25 and reads position 1.
    EXPECT_FLOAT_EQ(play(sp, ft, 1, 1, 1, 0.5f)[0], 0.3f);
    EXPECT_FLOAT_EQ(play(sp, ft, 1, 1, 1, 1.25f)[0], 0.2f);  // phase wraps
    sp_ftbl* empty = nullptr;
    sp_ftbl_create(sp, &empty, 0);
    EXPECT_EQ(spm::peak(play(sp, empty, 440, 1, 100)), 0.0);
    EXPECT_EQ(spm::peak(play(sp, nullptr, 440, 1, 100)), 0.0);
    sp_ftbl_destroy(&empty);
    sp_ftbl_destroy(&ft);
}

// A block gives the values one at a time gives, and skipping frames leaves the phase where
// computing them would: across wraps, with a step that is negative, tiny, a whole cycle or more,
// and a position that rounds up to the table's end.
TEST(sp_osc, BlocksSingleValuesAndSkipsAgree) {
    spm::Context sp(44100);
    sp_ftbl* ft = nullptr;
    sp_ftbl_create(sp, &ft, 64);
    // The table does not close on itself: the ramp and the unfinished sine leave a jump from point
    // 63 to point 0, so a wrap at the wrong sample shows in the values.
    for (std::size_t i = 0; i < 64; ++i) ft->tbl[i] = static_cast<float>(std::sin(0.3 * static_cast<double>(i)) + 0.01 * i);
    // In cycles per sample, 441 Hz steps 0.01, 44100 exactly 1 (the phase stands still) and 66150
    // 1.5.
    for (float freq : {441.0f, 3.3f, -517.0f, 1e-3f, 44100.0f, 66150.0f, 20000.0f}) {
        for (float start : {0.9f, 0.999999999f}) {
            // Counts below 4 take the plain loop, 5 and 37 leave one sample after the groups of
            // four, and 1000 spans several inner blocks of 64.
            for (std::size_t count : {1u, 3u, 4u, 5u, 37u, 1000u}) {
                sp_osc *skipped = nullptr, *block = nullptr, *single = nullptr;
                for (sp_osc** o : {&skipped, &block, &single}) {
                    sp_osc_create(o);
                    sp_osc_init(sp, *o, ft, start);
                    (*o)->freq = freq;
                    (*o)->amp = 0.7f;
                }
                std::vector<float> a(count), b(count);
                // Later rounds start from the phase the one before left, so a wrong phase at the
                // end of a call also shows in samples.
                for (int round = 0; round < 3; ++round) {
                    sp_osc_skip(sp, skipped, count);
                    sp_osc_compute_block(sp, block, a.data(), count);
                    for (auto& v : b) sp_osc_compute(sp, single, nullptr, &v);
                    ASSERT_EQ(0, std::memcmp(a.data(), b.data(), count * sizeof(float)))
                        << freq << " Hz, " << count << " frames, round " << round;
                    // Exact equality of doubles: skipping has to add the step as often as
                    // computing does, since one product of count and step would round differently.
                    ASSERT_EQ(skipped->phase, block->phase) << freq << " Hz, " << count << " frames, round " << round;
                    ASSERT_EQ(single->phase, block->phase);
                }
                for (sp_osc** o : {&skipped, &block, &single}) sp_osc_destroy(o);
            }
        }
    }
    sp_ftbl_destroy(&ft);
}
