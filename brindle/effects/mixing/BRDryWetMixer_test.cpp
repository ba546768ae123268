/*
 * Plays sources of known level through a dry/wet mixer and a 3D panner and compares single output
 * samples, so the expected values can be worked out by hand. Both tests finish by detaching the
 * node and checking that its inner mixer no longer has an engine.
 */
#include "brindle/effects/mixing/BRDryWetMixer.hpp"

#include <gtest/gtest.h>

#include "brindle/effects/mixing/BR3DPanner.hpp"
#include "brindle/effects/testing/BREffectTesting.hpp"

using BRDryWetMixerTest = BREffectTest;

TEST_F(BRDryWetMixerTest, MadeWithItsInputsItBlendsHalfAndHalfUntilTheBalanceIsSet) {
    auto mixer = BRDryWetMixer::create(source(0.4f), source(0.2f), 0);
    EXPECT_EQ(mixer->balance(), 0);
    play(mixer);
    // balance() already reports 0, yet both sides play at half: 0.4 × 0.5 + 0.2 × 0.5 = 0.3. The
    // explicit setBalance(0) below is what brings the dry 0.4.
    EXPECT_FLOAT_EQ(render(kCycle)[0][10], 0.3f);
    mixer->setBalance(0);
    EXPECT_FLOAT_EQ(render(kCycle)[0][10], 0.4f);
    // 1.7 is held to 1, which leaves the second source's 0.2 alone.
    mixer->setBalance(1.7);
    EXPECT_EQ(mixer->balance(), 1);
    EXPECT_FLOAT_EQ(render(kCycle)[1][10], 0.2f);
    mixer->setBalance(0.25);
    EXPECT_EQ(mixer->input1Attenuator()->volume(), 0.75);
    EXPECT_EQ(mixer->input2Attentuator()->volume(), 0.25);
    // Connections land on the dry side; the wet side has its own point.
    auto third = source(1.0f);
    third >> mixer;
    EXPECT_EQ(engine()->outputConnectionPoints(third->avAudioNode(), 0)[0]->node(),
              mixer->input1Attenuator()->avAudioNode());
    EXPECT_EQ(mixer->wetInput()->node(), mixer->input2Attentuator()->avAudioNode());
    mixer->detach();
    // Detaching again must do no harm.
    mixer->detach();
    EXPECT_FALSE(mixer->mixer()->avAudioNode()->engine());
}

TEST_F(BRDryWetMixerTest, ThePannersListenerFollowsItsPositionAndItsInputArrivesInMono) {
    auto panner = BR3DPanner::create(source(0.5f), 1, 0, 0);
    EXPECT_EQ(panner->environmentNode()->listenerPosition(), (AVAudio3DPoint{0, 0, 0}));
    panner->setX(1);
    EXPECT_EQ(panner->environmentNode()->listenerPosition(), (AVAudio3DPoint{-1, 0, 0}));
    EXPECT_EQ(panner->environmentNode()->inputFormat(0)->channelCount(), 1u);
    play(panner);
    auto out = render(kCycle);
    EXPECT_GT(out[1][10], out[0][10]);  // the source lies to the listener's right
    panner->detach();
    EXPECT_FALSE(panner->inputMixer()->avAudioNode()->engine());
}
