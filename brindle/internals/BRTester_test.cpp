/*
 * Renders a predictable ramp through the tester offline and compares its digest with one computed
 * directly from the same values. The tests reach the engine and the current tester through
 * `BRManager`. They also cover refused durations, a render that fails, a tester with no input and
 * the audition call.
 */
#include "brindle/internals/BRTester.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "brindle/internals/BRFader.hpp"
#include "brindle/testing/BRGraphTesting.hpp"
#include "platform/soundpipe/sp_md5.hpp"

namespace {

// Frame n carries n / 1e4 on the left and its negative on the right, so the digest sees order.
class RampSource : public AVAudioNode {
public:
    NSUInteger numberOfInputs() const override { return 0; }
    OSStatus renderBus(const AVAudioRenderPull&, NSUInteger, const AudioTimeStamp& ts, AUAudioFrameCount frames,
                       AudioBufferList* out) override {
        for (UInt32 b = 0; b < out->mNumberBuffers; ++b) {
            auto* data = static_cast<float*>(out->mBuffers[b].mData);
            // The value follows the time stamp rather than a running counter, so the ramp
            // continues across render calls: the second 4096-frame call starts at frame 4096,
            // value 0.4096.
            for (UInt32 i = 0; i < frames; ++i) data[i] = value(static_cast<std::int64_t>(ts.mSampleTime) + i, b);
        }
        return noErr;
    }
    static float value(std::int64_t frame, UInt32 channel) {
        const float v = static_cast<float>(frame) * 1e-4f;
        return channel == 0 ? v : -v;
    }
};

class BRTesterTest : public BRGraphTest {
protected:
    static std::shared_ptr<BRNode> ramp() { return std::make_shared<BRNode>(std::make_shared<RampSource>(), true); }
};

TEST_F(BRTesterTest, TheDigestCoversTheFirstValuesFrameByFrame) {
    int afterStart = 0;
    BRManager::test(ramp(), 1.0, [&] { ++afterStart; });
    EXPECT_EQ(afterStart, 1);
    auto tester = BRManager::tester();
    ASSERT_TRUE(tester);
    EXPECT_EQ(BRManager::output(), tester);
    // Whole 4096-frame calls: 11 of them for 44100 samples.
    EXPECT_EQ(BRManager::engine()->manualRenderingSampleTime(), 11 * 4096);
    EXPECT_EQ(tester->totalSamples(), 44100);
    // Two values are collected per frame, so the digest is full after 22050 frames, during the
    // sixth call (5 * 4096 = 20480, 6 * 4096 = 24576); the later calls must leave it unchanged.
    EXPECT_FALSE(tester->isStarted());  // full without a stop

    // 44100 values: the first 22050 frames, left then right.
    std::vector<float> expected;
    for (std::int64_t frame = 0; frame < 22050; ++frame) {
        expected.push_back(RampSource::value(frame, 0));
        expected.push_back(RampSource::value(frame, 1));
    }
    EXPECT_EQ(tester->md5(), sp_md5(expected.data(), expected.size() * sizeof(float)));
    EXPECT_EQ(tester->md5().size(), 32u);
}

TEST_F(BRTesterTest, ZeroDurationRendersNothingAndBadInputThrows) {
    BRManager::test(ramp(), 0);
    EXPECT_EQ(BRManager::engine()->manualRenderingSampleTime(), 0);
    EXPECT_EQ(BRManager::tester()->md5(), "d41d8cd98f00b204e9800998ecf8427e");  // nothing collected

    auto before = BRManager::tester();
    // A negative, a NaN and a huge length; 1e9 seconds at 44100 samples each is 4.41e13, far past
    // a 32-bit sample count.
    for (double duration : {-1.0, std::nan(""), 1e9}) {
        EXPECT_THROW(BRManager::test(ramp(), duration), NSError) << duration;
        // The earlier tester is still in place, so a refused call must not replace it.
        EXPECT_EQ(BRManager::tester(), before) << duration;
    }
}

TEST_F(BRTesterTest, ARenderFailureEndsTheTestWithAnError) {
    // The engine stops under the test: the next render fails instead of looping.
    EXPECT_THROW(BRManager::test(ramp(), 1.0, [] { BRManager::engine()->stop(); }), NSError);
}

TEST_F(BRTesterTest, ATesterWithoutInputAndTheToggleableInput) {
    auto plain = BRTester::create(nullptr, 10);
    ASSERT_TRUE(plain->internalAU());
    EXPECT_FALSE(plain->testedNode());
    // Running means not yet full: 0 of 10 values are collected, though nothing called start.
    EXPECT_TRUE(plain->isStarted());
    EXPECT_EQ(plain->internalAU()->componentName(), "Local BRTester");

    auto fader = BRFader::create(ramp());
    auto tester = BRTester::create(fader, 10);
    // The cast yields the toggleable part of the fader, which may lie at another address than the
    // fader itself, hence the explicit conversion.
    EXPECT_EQ(tester->testedNode().get(), static_cast<BRToggleable*>(fader.get()));
    auto point = BRManager::engine()->inputConnectionPoint(tester->avAudioUnitOrNode(), 0);
    ASSERT_TRUE(point);
    EXPECT_EQ(point->node(), fader->avAudioUnitOrNode());
}

TEST_F(BRTesterTest, AuditionPlaysAStoppedToggleableAndLeavesTheEngineRunning) {
    auto fader = BRFader::create(ramp());
    fader->stop();
    BRManager::auditionTest(fader, 0.01);
    // The test stopped the fader itself, so being started now is the audition's doing.
    EXPECT_TRUE(fader->isStarted());
    EXPECT_TRUE(BRManager::engine()->isRunning());
    EXPECT_THROW(BRManager::auditionTest(fader, -1), NSError);
}

}  // namespace
