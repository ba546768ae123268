#include "platform/avfoundation/AVAudioPlayerNode.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/testing/AllocationCounter.hpp"

namespace {
// A mono buffer whose frame i holds 1 + i.
std::shared_ptr<AVAudioPCMBuffer> ramp(AVAudioFrameCount frames) {
    auto b = AVAudioPCMBuffer::create(AVAudioFormat::standard(44100, 1), frames);
    for (AVAudioFrameCount i = 0; i < frames; ++i) b->floatChannelData()[0][i] = static_cast<float>(1 + i);
    b->setFrameLength(frames);
    return b;
}

struct Rig {
    std::shared_ptr<AVAudioEngine> engine = std::make_shared<AVAudioEngine>();
    std::shared_ptr<AVAudioPlayerNode> node = std::make_shared<AVAudioPlayerNode>();
    std::shared_ptr<AVAudioPCMBuffer> out;
    Rig() {
        engine->enableManualRenderingMode(AVAudioEngineManualRenderingMode::offline, AVAudioFormat::standard(44100, 2),
                                          512);
        engine->attach(node);
        engine->connect(node, engine->mainMixerNode(), AVAudioFormat::standard(44100, 2));
        engine->start();
        out = AVAudioPCMBuffer::create(engine->manualRenderingFormat(), 512);
    }
    // Left channel of the next `frames` frames.
    std::vector<float> render(AVAudioFrameCount frames) {
        AllocationCounter counter;
        EXPECT_EQ(engine->renderOffline(frames, *out), AVAudioEngineManualRenderingStatus::success);
        EXPECT_EQ(counter.count(), 0u);
        return {out->floatChannelData()[0], out->floatChannelData()[0] + frames};
    }
};

bool waitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 2000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}
}  // namespace

TEST(AVAudioPlayerNode, TimedItemsStartOnTheirFrameAndPauseKeepsThePosition) {
    Rig rig;
    rig.node->scheduleBuffer(ramp(100), AVAudioTime::withSampleTime(300, 44100), 0, nullptr);
    rig.node->play(AVAudioTime::withSampleTime(200, 44100));  // player frame 0 is node frame 200
    auto a = rig.render(512);
    EXPECT_EQ(a[499], 0.0f);
    EXPECT_EQ(a[500], 1.0f);
    EXPECT_EQ(a[511], 12.0f);
    auto player = rig.node->playerTime(*rig.node->lastRenderTime());
    ASSERT_TRUE(player);
    EXPECT_EQ(player->sampleTime(), 0 - 200);  // the last render started at node frame 0
    rig.node->pause();
    EXPECT_EQ(rig.render(64)[0], 0.0f);
    rig.node->play();
    auto b = rig.render(64);
    EXPECT_EQ(b[0], 13.0f);  // resumes where it paused
    EXPECT_TRUE(rig.node->nodeTime(*AVAudioTime::withSampleTime(0, 44100)));
    rig.node->stop();
    EXPECT_FALSE(rig.node->playerTime(*rig.node->lastRenderTime()));
}

TEST(AVAudioPlayerNode, CompletionsRunOnceOffTheCallersThreadAlsoWhenCut) {
    Rig rig;
    const auto caller = std::this_thread::get_id();
    std::atomic<int> first{0}, looped{0}, interrupted{0};
    std::atomic<bool> otherThread{true};
    auto count = [&](std::atomic<int>& n) {
        return [&](AVAudioPlayerNodeCompletionCallbackType type) {
            if (std::this_thread::get_id() == caller || type != AVAudioPlayerNodeCompletionCallbackType::dataRendered)
                otherThread = false;
            ++n;
        };
    };
    const auto rendered = AVAudioPlayerNodeCompletionCallbackType::dataRendered;
    rig.node->scheduleBuffer(ramp(100), nullptr, 0, rendered, count(first));
    rig.node->scheduleBuffer(ramp(10), nullptr, AVAudioPlayerNodeBufferLoops, rendered, count(looped));
    rig.node->play();
    auto a = rig.render(200);
    EXPECT_EQ(a[99], 100.0f);
    EXPECT_EQ(a[100], 1.0f);
    EXPECT_EQ(a[110], 1.0f);  // looping
    EXPECT_TRUE(waitFor([&] { return first == 1; }));
    rig.render(200);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(looped, 0);
    // An interrupting schedule cuts the loop short and replaces it.
    rig.node->scheduleBuffer(ramp(50), nullptr, AVAudioPlayerNodeBufferInterrupts, rendered, count(interrupted));
    EXPECT_TRUE(waitFor([&] { return looped == 1; }));
    EXPECT_EQ(rig.render(4)[0], 1.0f);
    rig.node->stop();
    EXPECT_TRUE(waitFor([&] { return interrupted == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(first + looped + interrupted, 3);
    EXPECT_TRUE(otherThread);
}

TEST(AVAudioPlayerNode, VolumeAndPanScaleTheOutput) {
    Rig rig;
    rig.node->setVolume(0.5f);
    rig.node->setPan(0.5f);
    rig.node->scheduleBuffer(ramp(10));
    rig.node->play();
    rig.render(4);
    EXPECT_FLOAT_EQ(rig.out->floatChannelData()[0][1], 2.0f * 0.5f * 0.5f);
    EXPECT_FLOAT_EQ(rig.out->floatChannelData()[1][1], 2.0f * 0.5f);
}
