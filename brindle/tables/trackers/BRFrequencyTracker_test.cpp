/*
 * Checks pitch and amplitude readings, unit registration, setting limits, pass-through and the
 * moment a new hop size takes effect. Tests of the node play through the shared graph, while tests
 * of the units put them in an offline rig fed with constant levels. Creating a node first is what
 * registers its unit class, so the rig can then instantiate the unit from its description alone.
 */
#include "brindle/tables/trackers/BRFrequencyTracker.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "brindle/tables/testing/BRTapTesting.hpp"
#include "brindle/tables/trackers/BRAmplitudeTracker.hpp"
#include "brindle/testing/BROfflineRig.hpp"
#include "platform/foundation/OSLog.hpp"
#include "platform/testing/AllocationCounter.hpp"

namespace {

class BRFrequencyTrackerTest : public BRTapTest {};

TEST_F(BRFrequencyTrackerTest, ReadsThePitchOfStereoAndOneSidedSinesAtTheirTrueRate) {
    struct Case {
        const char* what;
        std::vector<float> levels;
        double amplitude;  // RMS of the channels' mean
    };
    // The tracker sees the mean of both channels. Left only at 0.5 gives a mean sine of 0.25 and
    // an RMS of about 0.177, while left only at 1.0 gives 0.5 and about 0.354, the same as both
    // channels at 0.5.
    const Case cases[] = {
        {"both channels", {0.5f, 0.5f}, 0.5 / std::sqrt(2.0)},
        {"left only", {0.5f, 0.0f}, 0.25 / std::sqrt(2.0)},
        {"left only, 6 dB up", {1.0f, 0.0f}, 0.5 / std::sqrt(2.0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        resetAll();
        auto tracker = BRFrequencyTracker::create(sine(440, c.levels));
        EXPECT_TRUE(tracker->isStarted());
        play(tracker);
        {
            // The inner scope limits the count to the render call, leaving out allocations made
            // while building and starting the graph.
            AllocationCounter counter;
            render(22528);  // just over half a second
            EXPECT_EQ(counter.count(), 0u);
        }
        EXPECT_NEAR(tracker->frequency(), 440, 440 * 0.01);
        EXPECT_NEAR(tracker->amplitude(), c.amplitude, 0.005);
        // The output buffer holds the last 512 of the 22528 frames, so its frame 100 is frame
        // 22016 + 100 = 22116 of the sine.
        EXPECT_NEAR(out(0, 100), c.levels[0] * std::sin(2 * M_PI * 440 * (22528 - 512 + 100) / 44100.0), 1e-4);
        tracker->stop();
        EXPECT_FALSE(tracker->isStarted());
        // One more render is made after stopping before the readings are expected to be zero.
        render(512);
        EXPECT_EQ(tracker->frequency(), 0);
        EXPECT_EQ(tracker->amplitude(), 0);
        EXPECT_NE(out(0, 100), 0.0f);  // still passing through
    }
}

TEST_F(BRFrequencyTrackerTest, RegistersItsUnitAndClampsHopSizeAndPeakCount) {
    OSLogCapture log;
    // One value lies below the range and one above it: -5 becomes 0 and 5,000,000,000 becomes
    // 4,294,967,295. Each adds one log line, which makes the count of 2 below.
    auto tracker = BRFrequencyTracker::create(nullptr, -5, 5'000'000'000);
    ASSERT_TRUE(tracker->internalAU());
    const auto& unit = *tracker->internalAU();
    EXPECT_EQ(unit.componentName(), "Local BRFrequencyTracker");
    EXPECT_EQ(unit.componentVersion(), 0xFFFFFFFFu);
    EXPECT_EQ(unit.componentDescription().componentType, fourCC("aufx"));
    EXPECT_EQ(unit.componentDescription().componentSubType, fourCC("ptrk"));
    EXPECT_EQ(unit.componentDescription().componentManufacturer, fourCC("Brnd"));
    EXPECT_EQ(unit.componentDescription().componentFlags, 2u);
    EXPECT_EQ(unit.kernel().hopSize.load(), 0u);
    EXPECT_EQ(unit.kernel().peakCount.load(), 4294967295u);
    const auto m = log.messages();
    EXPECT_EQ(std::count_if(m.begin(), m.end(), [](const std::string& s) { return s.find("is outside") != std::string::npos; }), 2);
    EXPECT_TRUE(tracker->internalAU()->parameterTree());

    auto amplitude = BRAmplitudeTracker::create(nullptr);
    EXPECT_EQ(amplitude->internalAU()->componentName(), "Local BRAmplitudeTracker");
    EXPECT_EQ(amplitude->internalAU()->componentDescription().componentSubType, fourCC("rmsq"));
    EXPECT_EQ(amplitude->internalAU()->componentVersion(), 0xFFFFFFFFu);
}

// Both tracker units: output equals input, and mismatched busses are refused.
TEST_F(BRFrequencyTrackerTest, TrackerUnitsPassTheirInputAndRefuseMismatchedChannelCounts) {
    for (auto desc : {BRFrequencyTracker::ComponentDescription(), BRAmplitudeTracker::ComponentDescription()}) {
        SCOPED_TRACE(desc.componentSubType);
        BRFrequencyTracker::create(nullptr);  // registers both classes
        BRAmplitudeTracker::create(nullptr);
        auto unitNode = BROfflineRig::instantiate(desc);
        // Different levels with opposite signs would reveal swapped or mixed channels.
        BROfflineRig rig({0.25f, -0.5f}, 512);
        rig.chain({unitNode});
        rig.render(512);
        EXPECT_EQ(rig.at(0, 7), 0.25f);
        EXPECT_EQ(rig.at(1, 511), -0.5f);
        rig.engine->stop();

        auto unit = unitNode->auAudioUnit();
        // The engine start allocated the unit with matching stereo busses. Its resources are
        // released so that the input can become mono while the output stays stereo, and the next
        // allocation has to compare the two again.
        unit->deallocateRenderResources();
        (*unit->inputBusses())[0]->setFormat(AVAudioFormat::standard(44100, 1));
        std::optional<NSError> error;
        EXPECT_FALSE(unit->allocateRenderResourcesAndReturnError(&error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), -10875);
        EXPECT_EQ(error->domain(), NSOSStatusErrorDomain);
        EXPECT_FALSE(unit->renderResourcesAllocated());
    }
}

TEST_F(BRFrequencyTrackerTest, AHopSizeSetAfterAllocationWaitsForTheNextOne) {
    // The node is dropped at once; it is created only to register the unit class.
    BRFrequencyTracker::create(nullptr);
    auto unitNode = BROfflineRig::instantiate(BRFrequencyTracker::ComponentDescription());
    auto& unit = static_cast<BRFrequencyTrackerAudioUnit&>(*unitNode->auAudioUnit());
    BROfflineRig rig({0.5f, 0.5f}, 512);
    rig.chain({unitNode});  // allocated with hop size 4096
    unit.setHopSize(256);
    for (int i = 0; i < 4; ++i) rig.render(512);
    EXPECT_EQ(unit.amplitude(), 0.0f);  // 2048 frames: no 4096-sample hop yet
    rig.engine->stop();
    // Releasing and allocating again is what makes the unit take up the 256 set earlier; the
    // engine is stopped around it so that no render falls in between.
    unit.deallocateRenderResources();
    unit.allocateRenderResources();
    rig.engine->start();
    rig.render(512);
    // One render of 512 frames now covers two hops of 256, and the RMS of a constant 0.5 is 0.5
    // itself.
    EXPECT_NEAR(unit.amplitude(), 0.5f, 1e-4);  // hops of 256 now (the DC level)
}

}  // namespace
