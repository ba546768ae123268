/*
 * Checks bus assignment, muting and restoring, repeated detaching, and how stereo inputs share the
 * engine's input node. Volume and pan are compared on the node and on the platform mixer, since
 * the two hold separate copies. The steps within a test build on one another, so their order
 * matters.
 */
#include "brindle/internals/BRMixer.hpp"

#include <gtest/gtest.h>

#include "brindle/internals/BRStereoInput.hpp"
#include "brindle/testing/BRGraphTesting.hpp"

using BRMixerTest = BRGraphTest;

TEST_F(BRMixerTest, InputsOnSuccessiveBusesSkippingNull) {
    auto a = source(), b = source();
    auto mixer = BRMixer::create({a, nullptr, b});
    EXPECT_EQ(a->connectionPoints().at(0)->bus(), 0u);
    EXPECT_EQ(b->connectionPoints().at(0)->bus(), 1u);
    auto c = source();
    // An empty optional falls back to the next free bus, which is 2 because the null entry used
    // none.
    mixer->connectInput(c, std::optional<std::int64_t>{});
    EXPECT_EQ(c->connectionPoints().at(0)->bus(), 2u);
    mixer->connectInput(nullptr);  // nothing happens
}

TEST_F(BRMixerTest, VolumePanAndOnOff) {
    auto mixer = BRMixer::create();
    EXPECT_EQ(mixer->pan(), 0.0);
    mixer->setVolume(0.7);
    mixer->stop();
    // The repeat must not replace the remembered 0.7 with 0.
    mixer->stop();
    EXPECT_FALSE(mixer->isStarted());
    EXPECT_EQ(mixer->lastKnownVolume(), 0.7);
    EXPECT_EQ(mixer->mixerAU()->outputVolume(), 0.0f);
    mixer->start();
    EXPECT_EQ(mixer->volume(), 0.7);
    EXPECT_FLOAT_EQ(mixer->mixerAU()->outputVolume(), 0.7f);

    mixer->setVolume(-1);
    EXPECT_EQ(mixer->volume(), 0.0);
    EXPECT_TRUE(mixer->isBypassed());
    // Setting -1 muted the mixer without touching the remembered volume, so play returns to the
    // 0.7 saved by the earlier stop.
    mixer->play();
    EXPECT_EQ(mixer->volume(), 0.7);

    mixer->setPan(2);
    EXPECT_EQ(mixer->pan(), 1.0);
    EXPECT_EQ(mixer->mixerAU()->pan(), 1.0f);
}

TEST_F(BRMixerTest, DetachOnlyWhenAttached) {
    auto mixer = BRMixer::create();
    mixer->detach();
    EXPECT_FALSE(mixer->mixerAU()->engine());
    mixer->detach();
    EXPECT_FALSE(mixer->mixerAU()->engine());
}

TEST_F(BRMixerTest, StereoInputKeepsInputOnWhileAnyLives) {
    auto first = BRStereoInput::create();
    EXPECT_TRUE(BRSettings::audioInputEnabled());
    auto input = BRManager::engine()->inputNode();
    auto points = BRManager::engine()->outputConnectionPoints(input, 0);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0]->node(), first->mixer());
    {
        // The inner scope destroys this one first, showing that the input stays enabled while the
        // other remains.
        auto second = BRStereoInput::create();
        EXPECT_EQ(BRManager::engine()->outputConnectionPoints(input, 0).size(), 2u);
    }
    EXPECT_TRUE(BRSettings::audioInputEnabled());
    first.reset();
    EXPECT_FALSE(BRSettings::audioInputEnabled());
}
