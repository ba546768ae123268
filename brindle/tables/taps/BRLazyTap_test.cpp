/*
 * Tests the render tap and the queueing tap against a generator whose samples equal their own
 * sample time, so a value read from a queue tells which frame it came from. The fixture
 * instantiates that unit, and renderUnit() drives it by hand at a chosen time, which makes the
 * unit call whatever taps are registered. Some tests call the notify block directly instead, to
 * control its flags and stamps. Tests of delayed release replace real time with a TestClock and
 * run the main loop after advancing it.
 */
#include "brindle/tables/taps/BRLazyTap.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <string>
#include <thread>

#include "brindle/tables/testing/BRTapTesting.hpp"
#include "platform/avfoundation/AVAudioUnit.hpp"
#include "platform/foundation/DispatchClock.hpp"
#include "platform/foundation/OSLog.hpp"
#include "platform/testing/AllocationCounter.hpp"

namespace {
constexpr AudioComponentDescription kCounterDesc{kAudioUnitType_Generator, 0x636E7472 /*cntr*/, 0x54657374, 0, 0};

// A stereo generator whose every sample is its frame's sample time (right channel negated).
class CounterUnit : public AUAudioUnit {
public:
    CounterUnit(const AudioComponentDescription& d, AudioComponentInstantiationOptions o) : AUAudioUnit(d, o) {
        outputs_ = std::make_shared<AUAudioUnitBusArray>(
            this, AUAudioUnitBusType::Output,
            std::vector<std::shared_ptr<AUAudioUnitBus>>{AUAudioUnitBus::create(AVAudioFormat::standard(44100, 2))});
    }
    std::shared_ptr<AUAudioUnitBusArray> outputBusses() override { return outputs_; }
    AUInternalRenderBlock internalRenderBlock() override {
        return [](AudioUnitRenderActionFlags*, const AudioTimeStamp* ts, AUAudioFrameCount frames, NSInteger,
                  AudioBufferList* out, const AURenderEvent*, const AURenderPullInputBlock&) {
            for (UInt32 i = 0; i < frames; ++i) {
                // A float holds whole numbers exactly up to 16777216, so the tests can compare
                // samples for equality.
                AudioBufferListChannel(out, 0)[i] = static_cast<float>(ts->mSampleTime + i);
                AudioBufferListChannel(out, 1)[i] = -static_cast<float>(ts->mSampleTime + i);
            }
            return AUAudioUnitStatus{noErr};
        };
    }

private:
    std::shared_ptr<AUAudioUnitBusArray> outputs_;
};

class BRLazyTapTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::main();
        AUAudioUnit::registerSubclass<CounterUnit>(kCounterDesc, "Test: Counter", 1);
        AVAudioUnit::instantiate(kCounterDesc, 0, [&](std::shared_ptr<AVAudioUnit> n, std::optional<NSError>) { node = n; });
        // Has to be set before the render resources are allocated. It matches the 4096 float
        // frames per channel that memory holds, which is the upper limit for renderUnit().
        node->auAudioUnit()->setMaximumFramesToRender(4096);
        node->auAudioUnit()->allocateRenderResources();
        memory = AudioBufferListCreate(2, 4096 * 4);
    }
    void TearDown() override { RunLoop::main().runUntilIdle(); }
    // One render of `frames` frames starting at `sampleTime`.
    void renderUnit(UInt32 frames, double sampleTime) {
        AudioTimeStamp ts;
        ts.mSampleTime = sampleTime;
        ts.mFlags = kAudioTimeStampSampleTimeValid;
        // Set again for each render because the list is reused with differing frame counts: 256
        // frames make 1024 bytes per channel.
        for (UInt32 c = 0; c < 2; ++c) memory->mBuffers[c].mDataByteSize = frames * 4;
        AudioUnitRenderActionFlags flags = 0;
        ASSERT_EQ(AudioUnitRender(node->audioUnit(), &flags, &ts, 0, frames, memory.get()), noErr);
    }

    std::shared_ptr<AVAudioUnit> node;
    AudioBufferListPtr memory;
};

TEST_F(BRLazyTapTest, RenderTapForwardsBothNotificationsAndLetsGoOfItsBlockLate) {
    // Puts the main queue's delayed work under the test's control, so the 0.2 s pass through
    // advance() and not by waiting.
    TestClock clock;
    struct Seen {
        AudioUnitRenderActionFlags flags;
        UInt32 bus, frames;
    };
    // Captured by value, so use_count() reveals whether the block still exists: one reference here
    // plus one in the block.
    auto seen = std::make_shared<std::vector<Seen>>();
    auto tap = BRRenderTap::initWithNode(node, [seen](AudioUnitRenderActionFlags* f, const AudioTimeStamp*, UInt32 bus,
                                                      UInt32 frames, AudioBufferList*) {
        seen->push_back({*f, bus, frames});
        return OSStatus{-1};  // ignored
    });
    ASSERT_TRUE(tap);
    EXPECT_EQ(tap->audioUnit(), node->audioUnit());
    renderUnit(256, 0);
    ASSERT_EQ(seen->size(), 2u);
    EXPECT_TRUE((*seen)[0].flags & kAudioUnitRenderAction_PreRender);
    EXPECT_TRUE((*seen)[1].flags & kAudioUnitRenderAction_PostRender);
    EXPECT_EQ((*seen)[1].frames, 256u);

    tap.reset();
    renderUnit(256, 256);
    EXPECT_EQ(seen->size(), 2u);        // removed at once
    EXPECT_EQ(seen.use_count(), 2);     // the block lives on for 0.2 s
    clock.advance(0.1);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(seen.use_count(), 2);
    clock.advance(0.11);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(seen.use_count(), 1);
}

TEST_F(BRLazyTapTest, RenderTapRefusesWhatItCannotTapAndRunsWithoutABlock) {
    OSLogCapture log;
    EXPECT_FALSE(BRRenderTap::initWithAudioUnit(nullptr, {}));
    EXPECT_FALSE(BRRenderTap::initWithNode(std::make_shared<AVAudioNode>(), {}));
    EXPECT_FALSE(BRLazyTap::initWithNode(std::make_shared<AVAudioNode>()));
    auto silent = BRRenderTap::initWithAudioUnit(node->audioUnit(), {});
    EXPECT_TRUE(silent);
    // Calling an empty std::function would throw, so this render shows that the callback skips a
    // missing block.
    renderUnit(64, 0);
    const auto m = log.messages();
    auto has = [&](const std::string& text) {
        return std::any_of(m.begin(), m.end(), [&](const std::string& s) { return s.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(has("BRRenderTap.initWithAudioUnit needs an audio unit"));
    // This text comes from BRRenderTap, which logs the node's dynamic type; BRLazyTap puts its own
    // class name there.
    EXPECT_TRUE(has("AVAudioNode doesn't have an accessible audioUnit"));
    EXPECT_TRUE(has("BRRenderTap.initWithAudioUnit - no render notify block!"));
}

TEST_F(BRLazyTapTest, SizesComeFromTheUnitsFormatAndOnlyTheSignOfTheQueueTime) {
    struct Case {
        double queueTime;
        std::uint32_t maxFrames;
        std::int32_t headRoom;
    };
    // Zero and negative times keep 44100 * 1.0 frames, positive ones 44100 * 0.25 = 11025, and the
    // head room is a fifth of that. For 0 the capacity is 8 * (44100 + 8820) = 423360 bytes.
    for (Case c : {Case{0, 44100, 8820}, Case{-1, 44100, 8820}, Case{3, 11025, 2205}, Case{10, 11025, 2205}}) {
        SCOPED_TRACE(c.queueTime);
        auto tap = BRLazyTap::initWithAudioUnit(node->audioUnit(), c.queueTime);
        ASSERT_TRUE(tap);
        EXPECT_EQ(tap->maxFrames(), c.maxFrames);
        EXPECT_EQ(tap->headRoom(), c.headRoom);
        EXPECT_EQ(tap->capacityBytes(), 4u * 2 * (c.maxFrames + std::uint32_t(c.headRoom)));
        EXPECT_EQ(tap->format()->channelCount(), 2u);
        EXPECT_EQ(tap->format()->sampleRate(), 44100);
    }
}

TEST_F(BRLazyTapTest, FillsPCMBuffersAcrossRecordsAndCopiesWholeRecords) {
    auto tap = BRLazyTap::initWithNode(node, 1);
    ASSERT_TRUE(tap);
    auto pcm = AVAudioPCMBuffer::create(AVAudioFormat::standard(44100, 2), 1000);
    AudioTimeStamp stamp;
    // A nonzero start value, so the zero checked below must have been written by the call.
    stamp.mSampleTime = 77;
    EXPECT_FALSE(tap->fillNextBuffer(*pcm, &stamp));  // empty
    EXPECT_EQ(pcm->frameLength(), 0u);
    EXPECT_EQ(stamp.mSampleTime, 0);

    // A pre-render call changes nothing.
    AudioUnitRenderActionFlags pre = kAudioUnitRenderAction_PreRender;
    AudioTimeStamp ts;
    tap->renderNotifyBlock()(&pre, &ts, 0, 512, memory.get());
    EXPECT_FALSE(tap->fillNextBuffer(*pcm, nullptr));

    renderUnit(512, 1000);
    renderUnit(512, 1512);
    ASSERT_TRUE(tap->fillNextBuffer(*pcm, &stamp));
    EXPECT_EQ(pcm->frameLength(), 1000u);  // 512 + 488
    EXPECT_EQ(stamp.mSampleTime, 1000);     // the oldest record's
    // Frame 999 is index 487 of the second record: 1512 + 487 = 1999. Frame 600 is its index 88,
    // which gives 1600, negated on the right channel.
    EXPECT_EQ(pcm->floatChannelData()[0][999], 1999.0f);
    EXPECT_EQ(pcm->floatChannelData()[1][600], -1600.0f);
    ASSERT_TRUE(tap->fillNextBuffer(*pcm, &stamp));
    EXPECT_EQ(pcm->frameLength(), 24u);  // what the second record kept
    // A partly read record keeps its original stamp, so this says 1512 although the first sample
    // left is from 2000.
    EXPECT_EQ(stamp.mSampleTime, 1512);
    EXPECT_EQ(pcm->floatChannelData()[0][0], 2000.0f);

    // Whole records: the destination takes the record's buffer count and sizes, if it has room.
    renderUnit(512, 3000);
    // The record needs two buffers of 2048 bytes. `small` has the count but 1024 bytes each, `one`
    // has the bytes but a single buffer, and `dest` has room to spare in both respects.
    auto small = AudioBufferListCreate(2, 256 * 4);
    auto one = AudioBufferListCreate(1, 512 * 4);
    auto dest = AudioBufferListCreate(3, 600 * 4);
    EXPECT_FALSE(tap->copyNextBufferList(small.get(), &stamp));
    EXPECT_FALSE(tap->copyNextBufferList(one.get(), &stamp));
    ASSERT_TRUE(tap->copyNextBufferList(dest.get(), &stamp));  // the record was kept until now
    EXPECT_EQ(stamp.mSampleTime, 3000);
    EXPECT_EQ(dest->mNumberBuffers, 2u);
    EXPECT_EQ(dest->mBuffers[1].mDataByteSize, 512u * 4);
    EXPECT_EQ(AudioBufferListChannel(dest.get(), 1)[511], -3511.0f);
    EXPECT_FALSE(tap->copyNextBufferList(dest.get(), &stamp));
    EXPECT_EQ(stamp.mSampleTime, 0);

    renderUnit(512, 4000);
    tap->clear();
    EXPECT_FALSE(tap->fillNextBuffer(*pcm, nullptr));
}

TEST_F(BRLazyTapTest, RenderSideKeepsTheLatestStretchDropsOnlyWithTheLockAndNeverAllocates) {
    auto tap = BRLazyTap::initWithAudioUnit(node->audioUnit(), 1);  // 11025 + 2205 frames
    ASSERT_TRUE(tap);
    auto block = tap->renderNotifyBlock();
    // Calls the block directly, without the unit, so the samples in memory don't matter; the
    // checks rest on stamps and lengths.
    auto slice = [&](double sampleTime) {
        AudioUnitRenderActionFlags post = kAudioUnitRenderAction_PostRender;
        AudioTimeStamp ts;
        ts.mSampleTime = sampleTime;
        for (UInt32 c = 0; c < 2; ++c) memory->mBuffers[c].mDataByteSize = 512 * 4;
        block(&post, &ts, 0, 512, memory.get());
    };
    // The refusal message is written straight to the file descriptor, which this capture
    // redirects. It starts before the counter so that its own allocations stay out of the count.
    testing::internal::CaptureStdout();
    {
        AllocationCounter counter;
        // 51200 frames go into a queue sized for 13230, so old records have to be dropped along
        // the way.
        for (int i = 0; i < 100; ++i) slice(512.0 * i);  // nobody reads: the oldest go
        EXPECT_EQ(counter.count(), 0u);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // Larger than the whole queue, so one fill empties it and the second half of the test starts
    // from nothing.
    auto all = AVAudioPCMBuffer::create(AVAudioFormat::standard(44100, 2), 20000);
    AudioTimeStamp first;
    ASSERT_TRUE(tap->fillNextBuffer(*all, &first));
    EXPECT_GE(all->frameLength(), tap->maxFrames() - 1024);
    EXPECT_LE(all->frameLength(), tap->maxFrames() + std::uint32_t(tap->headRoom()));
    // Start plus length comes to 51200 when the kept records run without a gap up to the last
    // slice.
    EXPECT_EQ(first.mSampleTime + all->frameLength(), 512.0 * 100);  // the latest ones stayed

    // A consumer holding the lock: nothing is dropped, and once full a slice is refused.
    std::unique_lock<std::mutex> consumer(tap->consumerLock());
    testing::internal::CaptureStdout();
    {
        AllocationCounter counter;
        // 40 * 512 = 20480 frames cannot fit in 13230, so some slices must be refused.
        for (int i = 0; i < 40; ++i) slice(512.0 * i);
        EXPECT_EQ(counter.count(), 0u);
    }
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("AVLazy tap error in render callback - No Room!"), std::string::npos);
    // fillNextBuffer() locks the same mutex, so it has to be free before the call below.
    consumer.unlock();
    ASSERT_TRUE(tap->fillNextBuffer(*all, &first));
    EXPECT_EQ(first.mSampleTime, 0);  // the first slices were kept, the last refused
    EXPECT_LT(all->frameLength(), 40u * 512);
}

// The queues mapped in this process (each queue's memory is mapped twice, back to back).
int mappedQueues() {
    // Linux lists each mapping on its own line together with the memfd's name, so two matching
    // lines make one queue.
    std::ifstream maps("/proc/self/maps");
    int count = 0;
    for (std::string line; std::getline(maps, line);)
        if (line.find("memfd:TPCircularBuffer") != std::string::npos) ++count;
    return count / 2;
}

TEST_F(BRLazyTapTest, ReleasedWhileRenderingFreesItsQueueLater) {
    TestClock clock;
    const int before = mappedQueues();
    auto tap = BRLazyTap::initWithAudioUnit(node->audioUnit());
    ASSERT_TRUE(tap);
    ASSERT_EQ(mappedQueues(), before + 1);
    std::atomic<bool> done{false};
    std::atomic<int> renders{0};
    std::thread renderer([&] {
        for (double t = 0; !done.load(); t += 512) {
            renderUnit(512, t);
            ++renders;
        }
    });
    while (renders.load() < 10) std::this_thread::yield();
    // Released while the other thread renders; the ten further renders awaited below show that the
    // unit goes on without the tap.
    tap.reset();
    const int released = renders.load();
    while (renders.load() < released + 10) std::this_thread::yield();  // the unit renders on
    done = true;
    // Joined before the last render below, because renderUnit() writes to the shared memory
    // without a lock.
    renderer.join();
    EXPECT_EQ(mappedQueues(), before + 1) << "a render that began before the release may still write";
    // 0.15 s falls short of the 0.2 s delay; another 0.1 s makes 0.25 and passes it.
    clock.advance(0.15);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(mappedQueues(), before + 1);
    clock.advance(0.1);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(mappedQueues(), before) << "freed 0.2 s after the release";
    // One more render with the queue gone: a notification left registered would now call into
    // released state.
    renderUnit(512, 1e6);
}

}  // namespace
