#include "brindle/internals/ParameterRamper.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<float> steps(ParameterRamper& r, int n) {
    std::vector<float> v;
    for (int i = 0; i < n; ++i) v.push_back(r.getAndStep());
    return v;
}

void expectNear(const std::vector<float>& got, const std::vector<float>& want, const char* name) {
    ASSERT_EQ(got.size(), want.size()) << name;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-4) << name << " step " << i;
}

TEST(ParameterRamperTest, RampSequences) {
    struct Case {
        const char* name;
        float taper, skew;
        std::uint32_t offset;
        std::vector<float> want;
    };
    const Case cases[] = {
        {"linear", 1, 0, 0, {0, 0.25f, 0.5f, 0.75f, 1, 1, 1}},
        {"offset 2", 1, 0, 2, {0.5f, 0.75f, 1, 1}},
        {"taper 2", 2, 0, 0, {0, 0.0625f, 0.25f, 0.5625f, 1}},
        {"taper 2 skew 1", 2, 1, 0, {0, 0.1340f, 0.2929f, 0.5f, 1}},
        {"taper 2 skew 0.5", 2, 0.5f, 0, {0, 0.0982f, 0.2714f, 0.5312f, 1}},
        {"offset beyond the ramp", 1, 0, 1000000000u, {1, 1}},
    };
    for (const auto& c : cases) {
        ParameterRamper r(0.0f);
        r.setTaper(c.taper);
        r.setSkew(c.skew);
        r.setOffset(c.offset);
        r.startRamp(1.0f, 4);
        expectNear(steps(r, static_cast<int>(c.want.size())), c.want, c.name);
    }
}

TEST(ParameterRamperTest, IdleAndImmediateValues) {
    ParameterRamper r(0.5f);
    EXPECT_EQ(r.get(), 0.5f);  // never ramped: the goal, no division by a zero duration
    expectNear(steps(r, 3), {0.5f, 0.5f, 0.5f}, "idle");
    r.startRamp(0.8f, 0);
    EXPECT_EQ(r.getAndStep(), 0.8f);
    EXPECT_EQ(r.getUIValue(), 0.8f);
    r.setSkew(1.5f);
    EXPECT_EQ(r.getSkew(), 1.0f);
    r.setSkew(-1.0f);
    EXPECT_EQ(r.getSkew(), 0.0f);
}

TEST(ParameterRamperTest, DezipperActsOncePerChangeFromTheValueReached) {
    ParameterRamper r(0.0f);
    r.reset();
    r.setUIValue(1.0f);
    r.dezipperCheck(4);
    expectNear(steps(r, 2), {0, 0.25f}, "first half");
    r.dezipperCheck(4);  // no setter since: the ramp goes on
    EXPECT_NEAR(r.getAndStep(), 0.5f, 1e-6);
    r.setUIValue(0.0f);  // turns back from where it stands, without a jump
    r.dezipperCheck(2);
    expectNear(steps(r, 3), {0.75f, 0.375f, 0}, "back");
    r.setOffset(5000);  // a setter that counts as a change; the offset swallows the ramp
    r.setUIValue(2.0f);
    r.dezipperCheck(1024);
    EXPECT_EQ(r.getAndStep(), 2.0f);
}

}  // namespace

TEST(ParameterRamperTest, SteppingByABlockMatchesSteppingEachFrame) {
    ParameterRamper blocks(0), frames(0);
    blocks.startRamp(1, 10);
    frames.startRamp(1, 10);
    // Blocks of 3: each value is the one at the block's first frame; past the end, the goal.
    for (int block = 0; block < 5; ++block) {
        const float first = frames.getAndStep();
        frames.getAndStep();
        frames.getAndStep();
        EXPECT_NEAR(blocks.getAndStep(3), first, 1e-6) << "block " << block;
    }
    EXPECT_FALSE(blocks.isRamping());
    EXPECT_EQ(blocks.getAndStep(3), 1.0f);
}

TEST(ParameterRamperTest, CurveSettersBeforeAnExplicitRampLeaveItsLength) {
    // A timed gain point arrives with its taper and offset: the long ramp must run its course.
    ParameterRamper r(0.0f);
    r.reset();
    r.setTaper(1.0f);
    r.setOffset(0);
    r.startRamp(1.0f, 4410);
    r.dezipperCheck(1024);
    std::vector<float> v = steps(r, 4410);
    EXPECT_NEAR(v[1500], 1500.0f / 4410, 1e-4);
    EXPECT_LT(v[4409], 1.0f);
    EXPECT_EQ(r.getAndStep(), 1.0f);
    r.setUIValue(0.5f);  // a later setter still de-zips
    r.dezipperCheck(2);
    expectNear(steps(r, 3), {1.0f, 0.75f, 0.5f}, "later setter");
}
