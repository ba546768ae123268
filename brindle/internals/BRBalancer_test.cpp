/*
 * Checks how a balancer is wired into the shared engine and what it does to sound. The first test
 * reads the connections back from the engine, with the signal expected on bus 0 and the comparator
 * on bus 1. The second renders offline and compares samples while the balancer runs and after it
 * stops.
 */
#include "brindle/internals/BRBalancer.hpp"

#include <gtest/gtest.h>

#include "brindle/internals/BRMixer.hpp"
#include "brindle/testing/BRGraphTesting.hpp"

namespace {

class BRBalancerTest : public BRGraphTest {
protected:
    // Gives null for a bus with nothing connected, so a test can check for a missing wire as well
    // as for the right one.
    static std::shared_ptr<AVAudioNode> sourceOf(const std::shared_ptr<BRNode>& node, AVAudioNodeBus bus) {
        auto point = BRManager::engine()->inputConnectionPoint(node->avAudioUnitOrNode(), bus);
        return point ? point->node() : nullptr;
    }
};

TEST_F(BRBalancerTest, WiresTheSignalAndTheComparatorWhichKeepsItsOtherTargets) {
    auto comparator = source(0.25f);
    auto mixer = BRMixer::create();
    comparator >> mixer;

    auto onlyComparator = BRBalancer::create(nullptr, comparator);
    EXPECT_FALSE(sourceOf(onlyComparator, 0));
    EXPECT_EQ(sourceOf(onlyComparator, 1), comparator->avAudioUnitOrNode());

    auto signal = source(0.5f);
    auto balancer = BRBalancer::create(signal, comparator);
    EXPECT_EQ(sourceOf(balancer, 0), signal->avAudioUnitOrNode());
    EXPECT_EQ(sourceOf(balancer, 1), comparator->avAudioUnitOrNode());
    EXPECT_EQ(comparator->connectionPoints().size(), 3u);  // the mixer and both balancers
    EXPECT_EQ(sourceOf(mixer, 0), comparator->avAudioUnitOrNode());
    EXPECT_EQ(balancer->internalAU()->componentName(), "Local BRBalancer");
}

TEST_F(BRBalancerTest, BringsTheSignalToTheComparatorsLevelUntilStopped) {
    auto balancer = BRBalancer::create(source(0.5f), source(0.125f));
    EXPECT_TRUE(balancer->isStarted());
    BRManager::setOutput(balancer);
    auto engine = BRManager::engine();
    engine->enableManualRenderingMode(AVAudioEngineManualRenderingMode::offline, BRSettings::audioFormat(), 4096);
    engine->start();
    auto buffer = AVAudioPCMBuffer::create(engine->manualRenderingFormat(), 4096);
    // Eight blocks of 4096 frames give the level 32768 frames to settle before the last sample is
    // checked.
    for (int i = 0; i < 8; ++i) engine->renderOffline(4096, *buffer);
    EXPECT_NEAR(buffer->floatChannelData()[0][4095], 0.125f, 0.01f);

    balancer->stop();
    EXPECT_FALSE(balancer->isStarted());
    engine->renderOffline(4096, *buffer);
    // A stopped balancer passes the signal through unscaled, hence the exact comparison.
    EXPECT_EQ(buffer->floatChannelData()[1][100], 0.5f);
}

}  // namespace
