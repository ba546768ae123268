#include "platform/soundpipe/sp_adsr.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "platform/soundpipe/testing/sp_measure.hpp"

namespace {
std::vector<float> run(sp_data* sp, sp_adsr* a, float gate, int n) {
    std::vector<float> out(n);
    for (auto& v : out) sp_adsr_compute(sp, a, &gate, &v);
    return out;
}
}  // namespace

TEST(sp_adsr, WalksThroughItsStagesInTheSetTimes) {
    spm::Context sp(1000);
    sp_adsr* a = nullptr;
    sp_adsr_create(&a);
    sp_adsr_init(sp, a);
    a->atk = 0.1f;
    a->dec = 0.2f;
    a->sus = 0.5f;
    a->rel = 0.3f;
    EXPECT_EQ(run(sp, a, 0, 10).back(), 0.0f);  // silent before the gate
    auto attack = run(sp, a, 1, 100);
    EXPECT_NEAR(attack[49], 0.5f, 0.011f);
    EXPECT_NEAR(attack[99], 1.0f, 1e-6f);
    auto decay = run(sp, a, 1, 200);
    EXPECT_GT(decay[20], 0.6f);
    EXPECT_NEAR(decay.back(), 0.5f, 0.5f * 0.0011f);
    EXPECT_NEAR(run(sp, a, 1, 1000).back(), 0.5f, 1e-6f);  // sustain holds
    auto release = run(sp, a, 0, 300);
    EXPECT_LT(release[0], 0.5f);
    EXPECT_NEAR(release.back(), 0.0f, 0.5f * 0.0011f);
    EXPECT_EQ(run(sp, a, 0, 1000).back(), 0.0f);  // flushed to silence

    // A new gate during the release rises from where the level is: no click.
    run(sp, a, 1, 400);
    auto midRelease = run(sp, a, 0, 50).back();
    auto retrigger = run(sp, a, 1, 1);
    EXPECT_NEAR(retrigger[0], midRelease, 0.011f);

    // Zero times jump straight to each stage's end.
    a->atk = a->dec = a->rel = 0;
    a->sus = 0.25f;
    run(sp, a, 0, 5);
    auto instant = run(sp, a, 1, 2);
    EXPECT_EQ(instant[1], 0.25f);
    EXPECT_EQ(run(sp, a, 0, 1)[0], 0.0f);
    sp_adsr_destroy(&a);
}
