/*
 * Calls the Conductor's sleep, wake, route and interruption handlers directly and judges them by
 * device starts and stops, the engine's running state, the notices posted and the text printed.
 * The main fixture puts a counting device under a fresh engine and starts it, so its tests begin
 * awake. Setting `refuse` on the counts shared with that device makes the next engine start fail,
 * which is how the failure paths are reached. The last test uses the plain instrument fixture
 * instead and measures a note's pitch at several device rates.
 */
#include <gtest/gtest.h>

#include "brindle/testing/BRGraphTesting.hpp"
#include "platform/testing/SignalMeasures.hpp"
#include "tessaline/audio/Conductor.hpp"
#include "tessaline/testing/CountingDevice.hpp"
#include "tessaline/testing/InstrumentRig.hpp"

namespace {
class ConductorLifeCycleTest : public InstrumentTest {
protected:
    void SetUp() override {
        InstrumentTest::SetUp();  // the fresh engine takes its device from the factory above
        makeConductor();
        BRManager::setOutput(conductor->instrument->finalDCBlock);
        BRManager::start();
        // Forgets the start made just above, so a test that expects one start counts only the
        // wake's own.
        counts->starts = 0;
    }
    // Without a reason the key is left out altogether, which is the handler's non-standard case.
    // The value must go in as std::uint64_t, the one type the handler's lookup accepts.
    static NSNotification routeChange(std::optional<std::uint64_t> reason) {
        NSNotification n{AVAudioSessionRouteChangeNotification, nullptr, {}};
        if (reason) n.userInfo[AVAudioSessionRouteChangeReasonKey] = *reason;
        return n;
    }
    static NSNotification interruption(std::optional<std::uint64_t> type) {
        NSNotification n{AVAudioSessionInterruptionNotification, nullptr, {}};
        if (type) n.userInfo[AVAudioSessionInterruptionTypeKey] = *type;
        return n;
    }
    bool running() const { return BRManager::engine()->isRunning(); }

    CountingDeviceFactory devices;  // before the fresh engine of SetUp, which takes its device here
    // Initialised from `devices`, so it has to stay declared after it.
    const std::shared_ptr<DeviceCounts> counts = devices.counts;
};
}  // namespace

TEST_F(ConductorLifeCycleTest, SleepsUnlessBackgroundAudioIsAllowedAndWakesOnce) {
    conductor->backgroundAudioEnabled = true;
    conductor->sleepIfNeeded();
    EXPECT_TRUE(running());
    EXPECT_FALSE(conductor->isSleeping);
    // Nothing slept, so the wake returns at its flag check and the device sees no start.
    conductor->wakeIfNeeded();
    EXPECT_EQ(counts->starts, 0);

    conductor->backgroundAudioEnabled = false;
    conductor->sleepIfNeeded();
    EXPECT_FALSE(running());
    EXPECT_EQ(counts->stops, 1);
    EXPECT_TRUE(conductor->isSleeping);
    EXPECT_FALSE(AVAudioSession::sharedInstance()->isActive());
    conductor->wakeIfNeeded();
    // The second call finds `isSleeping` already cleared; the single start counted below proves
    // that it did nothing.
    conductor->wakeIfNeeded();
    EXPECT_EQ(counts->starts, 1);
    EXPECT_TRUE(running());
    EXPECT_FALSE(conductor->isSleeping);
    EXPECT_EQ(AVAudioSession::sharedInstance()->category(), AVAudioSessionCategoryPlayback);
    EXPECT_TRUE(AVAudioSession::sharedInstance()->isActive());
}

TEST_F(ConductorLifeCycleTest, AFailedWakeIsLoggedAndTheNextActivationTriesAgain) {
    conductor->sleepIfNeeded();
    counts->refuse = true;
    OSLogCapture capture;
    conductor->wakeIfNeeded();
    // Only the engine start was refused, yet that alone keeps the Conductor asleep.
    EXPECT_TRUE(conductor->isSleeping);
    EXPECT_FALSE(running());
    bool logged = false;
    // Other lines may be captured as well, so any message containing the text will do.
    for (const auto& m : capture.messages()) logged = logged || m.find("Starting the engine failed") != std::string::npos;
    EXPECT_TRUE(logged);

    counts->refuse = false;
    conductor->wakeIfNeeded();
    EXPECT_FALSE(conductor->isSleeping);
    EXPECT_TRUE(running());

    // A failing session step is a failed wake too.
    conductor->sleepIfNeeded();
    // Set up after the sleep, whose own setActive(false) would otherwise meet the failure. The
    // engine itself can start this time, so the flag below stays set because of the session alone.
    AVAudioSession::sharedInstance()->failCall("setActive", NSError("test", 1));
    conductor->wakeIfNeeded();
    EXPECT_TRUE(conductor->isSleeping);
}

TEST_F(ConductorLifeCycleTest, RouteChangesRestartForNewAndLostDevicesOnly) {
    const struct {
        const char* what;
        NSNotification notification;
        // Compared with both the starts and the stops, as a restart is one of each.
        int restarts;
        std::size_t posts;
        // The beginning of the expected output; an empty string demands that nothing is printed.
        const char* printed;
    } cases[] = {
        {"new device", routeChange(1), 1, 1, ""},
        {"old device gone", routeChange(2), 1, 1, ""},
        {"category change", routeChange(3), 0, 1, ""},
        {"no reason", routeChange(std::nullopt), 0, 0, "deboog: Got a ROUTE CHANGE but non-standard info "},
        {"engine configuration", {AVAudioEngineConfigurationChangeNotification, nullptr, {{AVAudioSessionRouteChangeReasonKey, std::uint64_t(1)}}},
         0, 0, "deboog: Got a AVAudioEngineConfigurationChange - add a reset() here?\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        counts->starts = 0;
        counts->stops = 0;
        // Made anew for each case, so notices from the case before don't count.
        PostedNotices posts;
        testing::internal::CaptureStdout();
        conductor->handleRouteChange(c.notification);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(counts->starts, c.restarts);
        EXPECT_EQ(counts->stops, c.restarts);
        EXPECT_TRUE(running());
        const auto posted = posts.named(AudioRouteChange);
        // An ASSERT, since `posted[0]` below must not be read when the count is wrong.
        ASSERT_EQ(posted.size(), c.posts);
        if (c.posts) {
            EXPECT_EQ(posted[0].object, conductor.get());
        }
        EXPECT_EQ(printed.substr(0, std::string(c.printed).size()), c.printed);
        // An empty prefix matches any output in the check above, so silence needs a check of its
        // own.
        if (*c.printed == 0) {
            EXPECT_EQ(printed, "");
        }
    }
}

TEST_F(ConductorLifeCycleTest, InterruptionsStopAndRestartAndTheEndedNoticeNeedsARunningEngine) {
    PostedNotices posts;
    testing::internal::CaptureStdout();
    conductor->handleInterruption(interruption(std::nullopt));
    // The empty brackets are the printed dictionary: the type key was never put in.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "deboog: Got an interruption but non-standard info []\n");
    EXPECT_TRUE(posts.all().empty());

    testing::internal::CaptureStdout();
    conductor->handleInterruption(interruption(1));
    conductor->handleInterruption(interruption(7));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "deboog: interrup began\ndeboog: type : 7\n");
    EXPECT_FALSE(running());
    EXPECT_EQ(posts.named(AudioInterruptionBegan).size(), 1u);

    counts->refuse = true;
    // The refused start holds back the ended notice; the same interruption sent again with the
    // device willing posts it, so exactly one is found below.
    conductor->handleInterruption(interruption(0));
    EXPECT_TRUE(posts.named(AudioInterruptionEnded).empty());
    counts->refuse = false;
    conductor->handleInterruption(interruption(0));
    EXPECT_TRUE(running());
    ASSERT_EQ(posts.named(AudioInterruptionEnded).size(), 1u);
    EXPECT_EQ(posts.named(AudioInterruptionEnded)[0].object, conductor.get());
}

// The instrument built at the framework's default rate, on a device at another rate: a note plays
// at its sample's pitch from the first start, and again once the device comes back at another rate.
TEST_F(InstrumentTest, NotesKeepTheirPitchAtTheDeviceRateAndAfterItChanges) {
    BRHolderOnRateDevice holder(48000);
    const auto& device = holder.device;
    makeConductor();        // layer 1 plays the 441 Hz sine at key 69
    quietEffects();
    set(BaseParameter::layer2Volume, 0);
    BRManager::setOutput(conductor->instrument->finalDCBlock);
    for (double rate : {48000.0, 96000.0, 44100.0}) {
        SCOPED_TRACE(rate);
        // The first rate is the one the device was made with, so that pass starts the engine.
        // Later passes change the rate under the running engine and let the main run loop work off
        // what that queued before the engine is checked.
        if (rate != device->rate()) {
            device->changeRate(rate);
            RunLoop::main().runUntilIdle();
        } else {
            BRManager::start();
        }
        ASSERT_TRUE(BRManager::engine()->isRunning());
        conductor->receivedMIDINoteOn(69, 100, 0, 0, 0);
        const auto left = device->render(16384);
        conductor->receivedMIDINoteOff(69, 0, 0, 0, 0);
        // Renders past the note-off, so the release is not left to sound into the next rate's
        // measurement.
        device->render(8192);
        // Skips the first 4096 frames, the note's onset, and measures the remaining 16384 - 4096 =
        // 12288.
        const double hz = signal_measures::frequency(left.data() + 4096, 12288, rate);
        // The difference is in cents, 1200 to the octave. Playing 44100 Hz material unconverted at
        // 48000 would be about 147 cents off, far outside the 2 allowed.
        EXPECT_NEAR(1200 * std::log2(hz / InstrumentAssets::kLow), 0, 2) << hz << " Hz";
    }
}
