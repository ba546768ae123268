/*
 * Drives the engine holder through its static functions and reads the outcome back from the
 * engine's graph, the session's recorded calls, the notification centre and the captured log. The
 * holder, session, settings, notification centre and device factory are shared by the whole
 * process, so a test that changes one relies on the fixtures to set the scene anew. Restarts run
 * on the main queue, which is why a posted change is followed by a run of the main loop before
 * anything is checked. Logs are captured from before the step under test, and `engine->stop()`
 * called past the holder gives the state "wanted but stopped" in which a restart can be seen.
 */
#include "brindle/internals/BRManager.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "brindle/effects/mixing/BRPanner.hpp"
#include "brindle/generators/BROscillator.hpp"
#include "brindle/internals/BRMixer.hpp"
#include "brindle/operations/BRPeriodicFunction.hpp"
#include "brindle/testing/BRGraphTesting.hpp"
#include "platform/avfoundation/AVAudioMixerNode.hpp"
#include "platform/avfoundation/AVAudioNullDevice.hpp"
#include "platform/avfoundation/AVAudioOutputNode.hpp"
#include "platform/foundation/NSPathUtilities.hpp"
#include "platform/foundation/OSLog.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/testing/SignalMeasures.hpp"

namespace {
class BRManagerTest : public BRGraphTest {
protected:
    // Names of the session calls in the order they were made, counted from the last `clearCalls`;
    // tests clear after their set-up so that only the step under test is listed.
    static std::vector<std::string> sessionCalls() { return AVAudioSession::sharedInstance()->callNames(); }
    // Counts the posts of one name from any sender while `body` runs. Work that posts from the
    // main queue must therefore be run inside `body`. The observer writes to a local of this
    // function, so it has to be removed before the return.
    static int countPosts(const std::string& name, const std::function<void()>& body) {
        int count = 0;
        auto token = NSNotificationCenter::defaultCenter().addObserver(name, nullptr, [&](const NSNotification&) { ++count; });
        body();
        NSNotificationCenter::defaultCenter().removeObserver(token);
        return count;
    }
    // Matches a part of a message, since many lines carry an error text or other details after the
    // fixed words.
    static bool logged(const OSLogCapture& capture, const std::string& text) {
        for (const auto& m : capture.messages()) {
            if (m.find(text) != std::string::npos) return true;
        }
        return false;
    }
};
// A null device that refuses to start while `refuse` is set.
class RefusingDevice : public AVAudioNullDevice {
public:
    // The flag is shared, not copied: the factory hands the device to the engine, and the test can
    // still switch the refusal later without reaching the device itself.
    explicit RefusingDevice(std::shared_ptr<std::atomic<bool>> refuse) : refuse_(std::move(refuse)) {}
    // The flag is read at each start, so one device can fail first and succeed on the next try.
    // The throw comes before the base class's start, which leaves the null device unstarted.
    void start(RenderCallback callback) override {
        if (refuse_->load()) throw NSError(NSOSStatusErrorDomain, -10851);
        AVAudioNullDevice::start(std::move(callback));
    }

private:
    std::shared_ptr<std::atomic<bool>> refuse_;
};

// The holder's engine plays through a device that can be told to refuse to start.
class BRManagerRestartTest : public BRManagerTest {
protected:
    void SetUp() override {
        saved_ = AVAudioIODevice::factory();
        // The init-capture copies the shared pointer instead of holding `this`, so the factory and
        // its devices stay valid however long they outlive the fixture.
        AVAudioIODevice::factory() = [refuse = refuse] { return std::make_shared<RefusingDevice>(refuse); };
        BRManagerTest::SetUp();  // the fresh engine takes its device from the factory above
        // The restart tests count posted notifications, and the holder posts them only when this
        // setting is on.
        BRSettings::setNotificationsEnabled(true);
        BRManager::start();
        BRManager::engine()->stop();  // wanted, but stopped without stop()
    }
    // The reverse of `SetUp`: the base fixture is torn down while the replaced factory is still in
    // place, then the saved factory is put back so that later tests get their usual device.
    void TearDown() override {
        BRManagerTest::TearDown();
        AVAudioIODevice::factory() = saved_;
    }

    // Must begin as false, because `SetUp` needs one successful start before a refusal makes
    // sense.
    std::shared_ptr<std::atomic<bool>> refuse = std::make_shared<std::atomic<bool>>(false);

private:
    AVAudioIODevice::Factory saved_;
};

}  // namespace

// The device runs at another rate than the framework's default: the graph, its kernels with it,
// runs at the device's rate from the first start, and follows the device when it comes back at
// another one, so a tone keeps its pitch. Following it logs no failure: no unit is prepared while
// its buses are half moved.
TEST_F(BRManagerTest, TheGraphRunsAtTheDeviceRateAndFollowsItsChanges) {
    BRHolderOnRateDevice holder(48000);
    const auto& device = holder.device;
    auto tone = BROscillator::create(BRTable(), 1000, 0.5);
    auto panned = BRPanner::create(tone, 0.0);
    BRManager::setOutput(panned);
    EXPECT_EQ(BRManager::deviceSampleRate(), 48000);
    // The capture begins before the start, since a unit prepared with half-moved buses would log
    // during the start itself.
    OSLogCapture log;
    BRManager::start();
    for (const auto& line : log.messages()) {
        EXPECT_EQ(line.find("could not prepare"), std::string::npos) << line;
        EXPECT_EQ(line.find("must match"), std::string::npos) << line;
    }
    tone->start();
    // Takes the pitch from what the device really receives. The first 4096 of 16384 frames are
    // dropped so the onset does not count, leaving 12288: at 48000 Hz that is 0.256 s, or 256
    // periods of the 1000 Hz tone. The rate is read at each call, so it is the device's current
    // one.
    auto measure = [&] {
        const auto left = device->render(16384);
        return signal_measures::frequency(left.data() + 4096, 12288, device->rate());
    };
    // Distance from 1000 Hz in cents; the tolerance of 2 is about 1.2 Hz. A graph left at 48000 Hz
    // on a 96000 Hz device would sound at 2000 Hz, which is 1200 cents off.
    auto cents = [](double f) { return 1200 * std::log2(f / 1000); };
    EXPECT_EQ(BRSettings::sampleRate(), 48000);
    EXPECT_NEAR(cents(measure()), 0, 2);
    // One step up and one step down, the second starting from 96000 rather than from the first
    // rate, so following the device is checked in both directions.
    for (double rate : {96000.0, 44100.0}) {
        SCOPED_TRACE(rate);
        device->changeRate(rate);
        // The change only queues the restart; running the main loop carries it out.
        RunLoop::main().runUntilIdle();
        ASSERT_TRUE(BRManager::engine()->isRunning());
        tone->start();  // a generator is silent after each allocation until started
        EXPECT_EQ(BRSettings::sampleRate(), rate);
        EXPECT_EQ(BRManager::deviceSampleRate(), rate);
        EXPECT_NEAR(cents(measure()), 0, 2);
    }
}

TEST_F(BRManagerTest, StartSetsUpTheSessionInOrderAndRegistersObserversOnce) {
    BRManager::setOutput(source());
    // Assigning the output already sets the session category, so the record is cleared to leave
    // just the calls made by `start`.
    AVAudioSession::sharedInstance()->clearCalls();
    BRManager::start();
    BRManager::start();
    EXPECT_TRUE(BRManager::shouldBeRunning());
    EXPECT_TRUE(BRManager::engine()->isRunning());
    auto calls = sessionCalls();
    // The session set-up activates, and start activates once more.
    std::vector<std::string> once{"setCategory", "setAllowHapticsAndSystemSoundsDuringRecording",
                                  "setPreferredIOBufferDuration", "setActive", "setActive"};
    // Two starts of five calls each: the session is set up again even when the engine already
    // runs. This is an assertion that ends the test because the next line reads the first five
    // entries.
    ASSERT_EQ(calls.size(), 10u);
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 5), once);
    auto& center = NSNotificationCenter::defaultCenter();
    // One observer after two starts. A second registration would make a single change run the
    // restart twice.
    EXPECT_EQ(center.observerCount(AVAudioSessionRouteChangeNotification), 1u);
    EXPECT_EQ(center.observerCount(AVAudioEngineConfigurationChangeNotification), 1u);

    AVAudioSession::sharedInstance()->clearCalls();
    BRManager::stop();
    EXPECT_FALSE(BRManager::shouldBeRunning());
    EXPECT_FALSE(BRManager::engine()->isRunning());
    // Stopping makes one session call, the deactivation; the category is left as it was.
    EXPECT_EQ(sessionCalls(), std::vector<std::string>{"setActive"});
    EXPECT_EQ(center.observerCount(AVAudioSessionRouteChangeNotification), 0u);
}

TEST_F(BRManagerTest, StartWithoutOutputWarnsAndStillStartsAndSessionManagementCanBeOff) {
    OSLogCapture capture;
    BRSettings::setDisableAVAudioSessionCategoryManagement(true);
    AVAudioSession::sharedInstance()->clearCalls();
    BRManager::start();
    EXPECT_TRUE(logged(capture, "No output node has been set yet, no processing will happen."));
    EXPECT_TRUE(BRManager::engine()->isRunning());
    // With management off even the activation is left out, so the engine starts without a single
    // session call.
    EXPECT_TRUE(sessionCalls().empty());
}

TEST_F(BRManagerTest, FailuresStopStartAtTheirStep) {
    auto session = AVAudioSession::sharedInstance();
    // The scripted error is used up by one call, so the later `start` succeeds without any
    // clean-up here.
    session->failCall("setActive", NSError("test", 7));
    std::optional<NSError> error;
    // The form with an error pointer returns false instead of throwing. Activation comes before
    // the engine's start, so its failure leaves both the engine and the wanted flag off.
    EXPECT_FALSE(BRManager::start(&error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 7);
    EXPECT_FALSE(BRManager::shouldBeRunning());
    EXPECT_FALSE(BRManager::engine()->isRunning());

    // A failed deactivation still leaves the engine stopped, the flag off and the observers gone.
    BRManager::start();
    OSLogCapture capture;
    session->failCall("setActive", NSError("test", 8));
    // The error still reaches the caller, but only after the rest of the stop is done, as the
    // checks below show.
    EXPECT_THROW(BRManager::stop(), NSError);
    EXPECT_FALSE(BRManager::engine()->isRunning());
    EXPECT_FALSE(BRManager::shouldBeRunning());
    EXPECT_EQ(NSNotificationCenter::defaultCenter().observerCount(AVAudioSessionRouteChangeNotification), 0u);
    EXPECT_TRUE(logged(capture, "couldn't stop session "));
}

TEST_F(BRManagerTest, NotificationsOnlyWhenEnabled) {
    EXPECT_EQ(countPosts(BREngineStarted, [] { BRManager::start(); }), 0);
    BRManager::stop();
    BRSettings::setNotificationsEnabled(true);
    EXPECT_EQ(countPosts(BREngineStarted, [] { BRManager::start(); }), 1);
    // Spelled out as a literal to pin the whole name: the constant is built from the log
    // subsystem, so a change there would silently rename the notification for its observers.
    EXPECT_EQ(BREngineStarted, "io.brindle.engineStarted");
}

TEST_F(BRManagerTest, RouteChangeRestartsOnTheMainQueueOnlyWhenWantedAndAllowed) {
    BRSettings::setNotificationsEnabled(true);
    BRManager::start();
    auto engine = BRManager::engine();
    engine->stop();  // stopped without stop(): wanted but stopped
    // The change is posted from a second thread that is joined before the first check. The engine
    // is still stopped at that point, which shows that the handler only queued the work; the main
    // loop then does the restart and posts inside the counted body.
    int restarted = countPosts(BREngineRestartedAfterRouteChange, [] {
        std::thread([] {
            AVAudioSession::sharedInstance()->postRouteChange(AVAudioSessionRouteChangeReason::newDeviceAvailable);
        }).join();
        EXPECT_FALSE(BRManager::engine()->isRunning());  // not on the posting thread
        RunLoop::main().runUntilIdle();
    });
    EXPECT_EQ(restarted, 1);
    EXPECT_TRUE(engine->isRunning());

    // In the background without background audio: logged and left stopped.
    engine->stop();
    UIApplication::shared().setApplicationState(UIApplicationState::background);
    OSLogCapture capture;
    AVAudioSession::sharedInstance()->postRouteChange(AVAudioSessionRouteChangeReason::newDeviceAvailable);
    RunLoop::main().runUntilIdle();
    EXPECT_FALSE(engine->isRunning());
    // The refusal keeps the wanted flag, so a later change can still bring the engine back.
    EXPECT_TRUE(BRManager::shouldBeRunning());
    EXPECT_TRUE(logged(capture, "engine not restarted after route change"));

    // Not wanted: nothing happens, nothing is logged.
    UIApplication::shared().setApplicationState(UIApplicationState::active);
    // Clears the flag alone, without `stop`, so the observers stay registered and it is the
    // handler that has to see that no restart is wanted.
    BRManager::setShouldBeRunning(false);
    // Drops the background message captured above; otherwise the check for an empty log would fail
    // on it.
    capture.clear();
    AVAudioSession::sharedInstance()->postRouteChange(AVAudioSessionRouteChangeReason::newDeviceAvailable);
    RunLoop::main().runUntilIdle();
    EXPECT_FALSE(engine->isRunning());
    EXPECT_TRUE(capture.messages().empty());
}

TEST_F(BRManagerTest, ConfigurationChangeOfAnotherEngineIsIgnored) {
    BRManager::start();
    auto engine = BRManager::engine();
    // Stopped past the holder, so the wanted flag and the observers remain and a running engine
    // below can only come from a restart.
    engine->stop();
    AVAudioEngine other;
    // The name is the same but the sender is another engine: the holder goes by the sender, and
    // its own engine stays stopped.
    NSNotificationCenter::defaultCenter().post(AVAudioEngineConfigurationChangeNotification, &other);
    RunLoop::main().runUntilIdle();
    EXPECT_FALSE(engine->isRunning());
    NSNotificationCenter::defaultCenter().post(AVAudioEngineConfigurationChangeNotification, engine.get());
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(engine->isRunning());
    engine->stop();
    // Set after the observers were registered, which shows that the setting is consulted when a
    // change is handled and not just at `start`.
    BRSettings::setEnableCategoryChangeHandling(false);
    NSNotificationCenter::defaultCenter().post(AVAudioEngineConfigurationChangeNotification, engine.get());
    RunLoop::main().runUntilIdle();
    EXPECT_FALSE(engine->isRunning());
}

TEST_F(BRManagerRestartTest, AFailedRestartIsLoggedAndTheNextChangeTriesAgain) {
    struct Case {
        const char* change;
        std::string notification;
        std::function<void()> post;
    };
    // Both cases run on one fixture, so each has to begin and end with the engine wanted but
    // stopped; the `stop` at the end of the body restores that for the next case.
    for (const auto& c : std::vector<Case>{
             {"route change", BREngineRestartedAfterRouteChange,
              [] {
                  AVAudioSession::sharedInstance()->postRouteChange(AVAudioSessionRouteChangeReason::newDeviceAvailable);
              }},
             {"configuration change", BREngineRestartedAfterConfigurationChange,
              [] {
                  NSNotificationCenter::defaultCenter().post(AVAudioEngineConfigurationChangeNotification,
                                                             BRManager::engine().get());
              }},
         }) {
        SCOPED_TRACE(c.change);
        auto engine = BRManager::engine();
        OSLogCapture capture;
        refuse->store(true);
        // With the device refusing, the restart throws on the main queue. It has to be caught and
        // logged there, with no notification posted.
        int restarted = countPosts(c.notification, [&] {
            c.post();
            RunLoop::main().runUntilIdle();
        });
        EXPECT_EQ(restarted, 0);
        EXPECT_FALSE(engine->isRunning());
        // This is what makes the second try possible: had the failure cleared the flag, the next
        // change would be ignored.
        EXPECT_TRUE(BRManager::shouldBeRunning());
        EXPECT_TRUE(logged(capture, std::string("error restarting engine after ") + c.change));

        refuse->store(false);
        restarted = countPosts(c.notification, [&] {
            c.post();
            RunLoop::main().runUntilIdle();
        });
        EXPECT_EQ(restarted, 1);
        EXPECT_TRUE(engine->isRunning());
        engine->stop();
    }
}

TEST_F(BRManagerTest, OutputAssignmentGoesOnWhenTheSessionCategoryFailsAndLeavesTheSessionAloneWhenUnmanaged) {
    auto session = AVAudioSession::sharedInstance();
    struct Case {
        const char* name;
        bool failCategory;
        bool managementOff;
        std::vector<std::string> calls;
        const char* log;
    };
    for (const auto& c : std::vector<Case>{
             {"category fails", true, false, {"setCategory"}, "Could not set session category: "},
             {"unmanaged", false, true, {}, nullptr},
         }) {
        SCOPED_TRACE(c.name);
        resetAll();
        BRSettings::setDisableAVAudioSessionCategoryManagement(c.managementOff);
        // The failure is scripted before the record is cleared; clearing empties the list of calls
        // but keeps the scripted error.
        if (c.failCategory) session->failCall("setCategory", NSError("test", 3));
        session->clearCalls();
        OSLogCapture capture;
        auto out = source();
        BRManager::setOutput(out);
        // In the failing case the list ends at `setCategory`: the error skips the session steps
        // that would follow it, but not the wiring of the output. In the unmanaged case the
        // session is not called at all.
        EXPECT_EQ(sessionCalls(), c.calls);
        if (c.log) EXPECT_TRUE(logged(capture, c.log));
        // Assigning an output never activates the session in either case; that is left to `start`.
        EXPECT_FALSE(session->isActive());
        // The output is assigned and the final mixer built and wired all the same.
        EXPECT_EQ(BRManager::output(), out);
        auto mixer = BRManager::finalMixer();
        ASSERT_TRUE(mixer);
        EXPECT_EQ(out->connectionPoints().at(0)->node(), mixer->avAudioNode());
        auto engine = BRManager::engine();
        auto toOutput = engine->inputConnectionPoint(engine->outputNode(), 0);
        ASSERT_TRUE(toOutput);
        EXPECT_EQ(toOutput->node(), mixer->avAudioNode());
    }
}

TEST_F(BRManagerTest, DisconnectAllInputsEmptiesTheFinalMixerAndDoesNothingWithoutOne) {
    auto a = source(), b = source();
    // The waiting nodes follow the output in the final mixer: the output takes bus 0, `a` bus 1
    // and `b` bus 2. An occupied bus 2 therefore shows that the list was connected, and the loops
    // below cover all three buses.
    BRManager::setInternalConnections({a, b});
    BRManager::setOutput(source());
    auto engine = BRManager::engine();
    auto mixerNode = BRManager::finalMixer()->avAudioNode();
    ASSERT_TRUE(engine->inputConnectionPoint(mixerNode, 2));

    // Without a final mixer: the graph stays as it is.
    auto kept = BRManager::finalMixer();
    BRManager::setFinalMixer(nullptr);
    BRManager::disconnectAllInputs();
    for (AVAudioNodeBus bus = 0; bus < 3; ++bus) EXPECT_TRUE(engine->inputConnectionPoint(mixerNode, bus)) << bus;

    // The waiting list was emptied by the output assignment, so putting the mixer back adds no
    // connection and the three inputs are the ones from before.
    BRManager::setFinalMixer(kept);
    BRManager::disconnectAllInputs();
    for (AVAudioNodeBus bus = 0; bus < 3; ++bus) EXPECT_FALSE(engine->inputConnectionPoint(mixerNode, bus)) << bus;
    EXPECT_EQ(engine->inputConnectionPoint(engine->outputNode(), 0)->node(), mixerNode);  // its output stays
}

TEST_F(BRManagerTest, ShutdownStopsTheOldEngineAndLeavesAFreshEmptyFinalMixer) {
    BRManager::setOutput(source());
    BRManager::start();
    // Holding the old engine lets its state be read after the holder has let go of it, and keeps
    // its address from being reused by the new one, so the inequality below means something.
    auto old = BRManager::engine();
    BRManager::shutdown();
    EXPECT_FALSE(old->isRunning());
    EXPECT_NE(BRManager::engine(), old);
    EXPECT_FALSE(BRManager::shouldBeRunning());
    ASSERT_TRUE(BRManager::finalMixer());
    auto mixerNode = BRManager::finalMixer()->avAudioNode();
    EXPECT_EQ(mixerNode->engine(), BRManager::engine());
    // The source was not carried over to the new engine; the program has to assign its output
    // again.
    EXPECT_FALSE(BRManager::engine()->inputConnectionPoint(mixerNode, 0));
}

TEST_F(BRManagerTest, OutputAssignmentBuildsOrTakesTheFinalMixerAndFlushesWaitingNodes) {
    auto engine = BRManager::engine();
    auto waiting1 = source(), waiting2 = source();
    BRManager::setInternalConnections({waiting1, waiting2});
    auto out = source();
    BRManager::setOutput(out);
    auto mixer = BRManager::finalMixer();
    ASSERT_TRUE(mixer);
    // The output is connected before the waiting nodes, so it gets bus 0 and they get buses 1 and
    // 2 in list order.
    EXPECT_EQ(out->connectionPoints().at(0)->bus(), 0u);
    EXPECT_EQ(waiting1->connectionPoints().at(0)->bus(), 1u);
    EXPECT_EQ(waiting2->connectionPoints().at(0)->bus(), 2u);
    EXPECT_TRUE(BRManager::internalConnections().empty());
    auto toOutput = engine->inputConnectionPoint(engine->outputNode(), 0);
    ASSERT_TRUE(toOutput);
    EXPECT_EQ(toOutput->node(), mixer->avAudioNode());

    // A mixer as output is the final mixer itself; the mixer made earlier leaves the engine.
    auto own = BRMixer::create();
    BRManager::setOutput(own);
    EXPECT_EQ(BRManager::finalMixer(), own);
    // A mixer the holder made itself is detached when it is replaced, while a mixer handed in by
    // the program stays attached, as the last part of this test shows.
    EXPECT_FALSE(mixer->avAudioNode()->engine());
    EXPECT_EQ(engine->inputConnectionPoint(engine->outputNode(), 0)->node(), own->avAudioNode());

    // No output: a new empty mixer wired to the output node.
    BRManager::setOutput(nullptr);
    ASSERT_TRUE(BRManager::finalMixer());
    EXPECT_NE(BRManager::finalMixer(), own);
    EXPECT_TRUE(own->avAudioNode()->engine());  // the program's own mixer is not detached
    // On a mixer without inputs this has nothing to disconnect and must simply return.
    BRManager::disconnectAllInputs();
}

TEST_F(BRManagerTest, PeriodicFunctionsTakeConsecutiveBusesOrNothingWithoutAFinalMixer) {
    BRManager::setFinalMixer(nullptr);
    OSLogCapture capture;
    auto f1 = BRPeriodicFunction::create(1.0, [] {});
    // Without a final mixer there is nothing to connect the functions to, so the call logs a
    // warning and returns before starting the engine. `f1` is left unconnected and can be used
    // again below.
    BRManager::startWithPeriodicFunctions({f1});
    EXPECT_TRUE(logged(capture, "No output has been assigned yet."));
    EXPECT_FALSE(BRManager::engine()->isRunning());

    BRManager::setOutput(source());
    auto f2 = BRPeriodicFunction::create(1.0, [] {});
    // The assigned source holds bus 0, so the functions get the next free buses in list order, 1
    // and 2.
    BRManager::startWithPeriodicFunctions({f1, f2});
    EXPECT_EQ(f1->connectionPoints().at(0)->bus(), 1u);
    EXPECT_EQ(f2->connectionPoints().at(0)->bus(), 2u);
    EXPECT_TRUE(BRManager::engine()->isRunning());
}

TEST_F(BRManagerTest, RunningMixerWithoutInputsGetsATemporaryInputAndMixersGrow) {
    BRManager::setOutput(source());
    BRManager::start();
    auto engine = BRManager::engine();
    auto lonely = BRMixer::create();
    auto fx = std::make_shared<BRNode>(std::make_shared<AVAudioNode>(), true);
    // Counted after both nodes are made, so the only node that could raise the number during the
    // connection is the temporary input.
    auto before = engine->attachedNodes().size();
    lonely >> fx;
    EXPECT_EQ(lonely->connectionPoints().size(), 1u);
    EXPECT_EQ(engine->attachedNodes().size(), before);  // the temporary input is gone again
    // A plain node is not a mixer, so it gets no temporary input even while the engine runs.
    EXPECT_FALSE(BRManager::addTemporaryInput(fx->avAudioNode()));

    auto wide = BRMixer::create();
    auto s1 = source(), s2 = source(), s3 = source();
    s1 >> wide;
    s2 >> wide;
    // Fixes the starting point: with two inputs, bus 5 does not exist yet, so the next connection
    // has to grow the mixer.
    ASSERT_EQ(wide->mixerAU()->numberOfInputs(), 2u);
    s3->connect(wide, 5);
    // Buses count from 0, so bus 5 needs at least six inputs. The mixer may grow further than
    // asked, but the source must land on exactly the bus it asked for.
    EXPECT_GE(wide->mixerAU()->numberOfInputs(), 6u);
    EXPECT_EQ(s3->connectionPoints().at(0)->bus(), 5u);
}

TEST_F(BRManagerTest, PrintConnectionsLogsEachEdgeInTheExactFormat) {
    // A bare engine in place of the fixture's one, so that no final mixer is wired to its output
    // node and there is no edge to log.
    BRManager::setEngine(std::make_shared<AVAudioEngine>());
    OSLogCapture capture;
    BRManager::printConnections();
    EXPECT_TRUE(capture.messages().empty());  // only the output node

    BRManager::setOutput(source());
    capture.clear();
    BRManager::printConnections();
    auto lines = capture.messages();
    // Two edges: the source into the final mixer, and the mixer into the output node. The walk
    // starts at the output node, so `lines[0]` is the edge nearest to it, from label 1 to label 0.
    ASSERT_EQ(lines.size(), 2u);
    // "(1]<name> <format> -> (0]<target>) bus: 0", labels padded to the widest "(3]name".
    for (const auto& line : lines) {
        EXPECT_NE(line.find(" -> ("), std::string::npos) << line;
        EXPECT_NE(line.find(") bus: 0"), std::string::npos) << line;
        EXPECT_NE(line.find(" <2 ch,  44100 Hz, Float32, non-inter>"), std::string::npos) << line;
    }
    EXPECT_NE(lines[0].find("(1]<AVAudioMixerNode"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("-> (0]<AVAudioOutputNode"), std::string::npos) << lines[0];
}

TEST_F(BRManagerTest, RenderToFileWritesTheWholeDurationAndLeavesManualRendering) {
    BRManager::setOutput(source(0.25f));
    auto url = URL::fileURLWithPath(NSTemporaryDirectory() + "render.caf");
    auto file = AVAudioFile::forWriting(url, BRSettings::audioFormat()->settings());
    std::vector<double> progress;
    int prerenders = 0;
    BRManager::renderToFile(*file, 4096, 2.5, [&] { ++prerenders; }, [&](double p) { progress.push_back(p); });
    // 2.5 s at 44100 Hz is 110250 frames. With at most 4096 per call that makes 26 full renders
    // (106496 frames) and a last one of 3754, hence the 27 progress calls, the last of which
    // reports exactly 1.
    EXPECT_EQ(file->framePosition(), 110250);
    EXPECT_EQ(prerenders, 1);
    ASSERT_EQ(progress.size(), 27u);
    EXPECT_EQ(progress.back(), 1.0);
    EXPECT_FALSE(BRManager::engine()->isInManualRenderingMode());
    // Releasing the file closes it, so that everything is written out before it is opened for
    // reading.
    file.reset();

    auto back = AVAudioFile::forReading(url);
    auto buffer = AVAudioPCMBuffer::create(back->processingFormat(), 1024);
    back->read(*buffer);
    EXPECT_NEAR(buffer->floatChannelData()[1][100], 0.25f, 1e-6);

    // A negative duration gives no frame count to render and is refused with an error.
    EXPECT_THROW(BRManager::renderToFile(*AVAudioFile::forWriting(url, BRSettings::audioFormat()->settings()), 4096, -1),
                 NSError);
}

TEST_F(BRManagerTest, RenderToFileFailsWhenTheInputRunsDryKeepingWhatItWrote) {
    auto engine = BRManager::engine();
    auto format = BRSettings::audioFormat();
    auto input = engine->inputNode();
    engine->connect(input, BRManager::finalMixer()->avAudioNode(), format);
    auto data = AVAudioPCMBuffer::create(format, 4096);
    data->setFrameLength(4096);
    int cycles = 0;
    auto url = URL::fileURLWithPath(NSTemporaryDirectory() + "dry.caf");
    auto file = AVAudioFile::forWriting(url, format->settings());
    // Handed over as `prerender` because the input block belongs to manual rendering mode and is
    // lost when the engine goes back to its device. The first two requests get 4096 frames each
    // and the third gets null, which is the input running dry.
    auto giveTwoBuffers = [&] {
        ASSERT_TRUE(input->setManualRenderingInputPCMFormat(
            format, [&](AVAudioFrameCount) { return ++cycles <= 2 ? data->audioBufferList() : nullptr; }));
    };
    try {
        BRManager::renderToFile(*file, 4096, 2.5, giveTwoBuffers);
        ADD_FAILURE() << "no error";
    } catch (const NSError& e) {
        EXPECT_EQ(e.domain(), BREngineExtensionErrorDomain);
        EXPECT_EQ(e.code(), 1);
        EXPECT_EQ(e.localizedDescription(), "renderToFile render error");
    }
    // The two successful renders, 2 × 4096 frames, stay in the file; the third fails before it
    // writes anything. The error path must also stop the engine and take it out of manual
    // rendering.
    EXPECT_EQ(file->framePosition(), 8192);
    EXPECT_FALSE(engine->isInManualRenderingMode());
    EXPECT_FALSE(engine->isRunning());
}

TEST(BRRenderFramesToFile, ARenderTheEngineCannotDoNowIsTriedAgainAtMost100Times) {
    auto format = BRSettings::audioFormat();
    struct Case {
        int refusals;  // before each render that succeeds
        bool completes;
    };
    // The limit applies to refusals in a row: 100 before a success still complete, and the 101st
    // fails the render. No engine is needed, since the loop gets its render call as a function.
    for (const auto& c : std::vector<Case>{{0, true}, {1, true}, {100, true}, {101, false}}) {
        SCOPED_TRACE(c.refusals);
        auto file = AVAudioFile::forWriting(URL::fileURLWithPath(NSTemporaryDirectory() + "retries.caf"),
                                            format->settings());
        // 3000 frames through a buffer of 1024 take three renders, of 1024, 1024 and 952 frames.
        auto buffer = AVAudioPCMBuffer::create(format, 1024);
        int calls = 0, refused = 0;
        auto render = [&](AVAudioFrameCount frames, AVAudioPCMBuffer& into) {
            ++calls;
            if (refused < c.refusals) {
                ++refused;
                return AVAudioEngineManualRenderingStatus::cannotDoInCurrentContext;
            }
            refused = 0;  // the count starts again after each render done
            into.setFrameLength(frames);
            return AVAudioEngineManualRenderingStatus::success;
        };
        OSLogCapture capture;
        if (c.completes) {
            BRRenderFramesToFile(*file, *buffer, 3000, render);
            EXPECT_EQ(file->framePosition(), 3000);
            // Each of the three renders costs its refusals plus the success: with 100 refusals, 3
            // × 101 = 303 calls. Every refusal logs one line, so 300 lines.
            EXPECT_EQ(calls, 3 * (c.refusals + 1));
            EXPECT_EQ(capture.messages().size(), std::size_t(3 * c.refusals));
        } else {
            try {
                BRRenderFramesToFile(*file, *buffer, 3000, render);
                ADD_FAILURE() << "no error";
            } catch (const NSError& e) {
                EXPECT_EQ(e.localizedDescription(), "renderToFile render error");
            }
            // The count stops at the refusal that goes over the limit, and since no render
            // succeeded the file is still empty.
            EXPECT_EQ(calls, 101);
            EXPECT_EQ(file->framePosition(), 0);
        }
        for (const auto& m : capture.messages()) {
            EXPECT_NE(m.find("renderToFile cannotDoInCurrentContext"), std::string::npos);
        }
    }
}
