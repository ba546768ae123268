/*
 * Checks the mixer-shaped base class through three of its wrappers: stored and sent values, the
 * mix across stop and start, limiting of an overdriven sine, and detaching. Values are read both
 * from the node and from the unit, since a setter has to update the two together.
 */
#include "brindle/effects/dynamics/BRPeakLimiter.hpp"

#include <gtest/gtest.h>

#include "brindle/effects/dynamics/BRExpander.hpp"
#include "brindle/effects/testing/BREffectTesting.hpp"
#include "brindle/filters/BRLowShelfFilter.hpp"

using BRPeakLimiterTest = BREffectTest;

TEST_F(BRPeakLimiterTest, StartsWetAndStartedAndClampsWhatItSends) {
    auto limiter = BRPeakLimiter::create(source());
    EXPECT_EQ(limiter->attackDuration(), 0.012);
    EXPECT_EQ(limiter->decayDuration(), 0.024);
    EXPECT_EQ(limiter->dryWetMix(), 1);
    EXPECT_TRUE(limiter->isStarted());
    // The node stores a double but the unit receives a float, hence the float comparison here and
    // the exact one above.
    EXPECT_FLOAT_EQ(unitParameter(limiter->au()->audioUnit(), 0), 0.012f);
    EXPECT_EQ(limiter->inputNode(), limiter->inputMixer()->avAudioNode());
    EXPECT_EQ(limiter->avAudioUnitOrNode(), limiter->mixer()->avAudioNode());

    limiter->setAttackDuration(0);
    EXPECT_EQ(limiter->attackDuration(), 0.001);
    EXPECT_FLOAT_EQ(unitParameter(limiter->au()->audioUnit(), 0), 0.001f);
    limiter->setPreGain(-100);
    EXPECT_EQ(limiter->preGain(), -40);
    limiter->setDryWetMix(1.5);
    EXPECT_EQ(limiter->dryWetMix(), 1);
    // The mix of 1.5 was clamped to 1, which leaves the dry path at 0.
    EXPECT_EQ(limiter->inputGain()->volume(), 0);

    limiter->setDryWetMix(0.25);
    limiter->stop();
    // The repeated stop shows that the saved mix stays 0.25 and is not replaced by the 0 set by
    // the first stop.
    limiter->stop();
    EXPECT_EQ(limiter->lastKnownMix(), 0.25);
    EXPECT_EQ(limiter->inputGain()->volume(), 1);
    EXPECT_EQ(limiter->effectGain()->volume(), 0);
    limiter->start();
    EXPECT_EQ(limiter->dryWetMix(), 0.25);

    // The expander's threshold is a level in dB.
    auto expander = BRExpander::create();
    expander->setExpansionThreshold(-30);
    EXPECT_EQ(expander->expansionThreshold(), -30);
    EXPECT_FLOAT_EQ(unitParameter(expander->au()->audioUnit(), 3), -30.0f);
}

TEST_F(BRPeakLimiterTest, NoPeakPassesFullScaleAfterTheAttack) {
    // The sine peaks at four times full scale. An attack of 0.001 s lasts about 44 frames at 44100
    // Hz, so the checks from frame 64 on begin after it.
    auto limiter = BRPeakLimiter::create(sine(100, 4.0f), 0.001, 0.024, 0);
    play(limiter);
    auto out = render(44100 / 2);
    EXPECT_LE(peak(out[0], 64), 1.0f);
    EXPECT_LE(peak(out[1], 64), 1.0f);
    EXPECT_GT(peak(out[0], 4410), 0.95f);  // limited, not muted
}

TEST_F(BRPeakLimiterTest, DetachTakesEverythingOutOnceAndASecondDetachDoesNothing) {
    // The low-shelf filter stands for the shared shape here, with the same internal mixers and
    // unit to take out.
    auto filter = BRLowShelfFilter::create(source());
    filter->detach();
    EXPECT_FALSE(filter->isStarted());
    EXPECT_FALSE(filter->au()->engine());
    for (const auto& m : {filter->inputMixer(), filter->inputGain(), filter->effectGain(), filter->mixer()})
        EXPECT_FALSE(m->avAudioNode()->engine());
    filter->detach();
    EXPECT_FALSE(filter->au()->engine());
}
