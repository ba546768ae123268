/*
 * Feeds single MIDI status bytes with chosen host-time stamps into a tempo listener and compares
 * what its observers log, in order, as short strings. The bytes are 0xF8 for a clock, 0xFA for
 * start, 0xFB for continue and 0xFC for stop. Simulated pauses come from running the main run loop
 * for a number of seconds, which lets the 1.6 second clock timeout expire. The statistics and
 * averaging types are also tested on their own, where the expected numbers can be worked out by
 * hand. The last test sends its clocks through the hub instead of calling the listener directly.
 */
#include "brindle/midi/listeners/BRMIDITempoListener.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "brindle/midi/BRMIDI.hpp"
#include "brindle/midi/testing/RecordingMIDIListener.hpp"
#include "platform/foundation/DispatchClock.hpp"
#include "platform/foundation/RunLoop.hpp"

using Calls = std::vector<std::string>;

namespace {
// `quanta` holds the number of the latest quantum, so each logged beat also shows on which clock
// it fell.
struct Beats : BRMIDIBeatObserver {
    Calls calls;
    std::uint64_t quanta = 0;
    void preparePlay(bool c) override { calls.push_back(c ? "prepare continue" : "prepare start"); }
    void startFirstBeat(bool c) override { calls.push_back(c ? "first continue" : "first start"); }
    void stopSRT() override { calls.push_back("stop"); }
    void receivedBeatEvent(std::uint64_t beat) override {
        calls.push_back("beat " + std::to_string(beat) + " @" + std::to_string(quanta));  // after its quantum
    }
    void receivedQuantum(std::uint64_t, std::uint8_t quarterNote, std::uint64_t beat, std::uint64_t quantum) override {
        quanta = quantum;
        last = {quarterNote, beat};
    }
    void receivedQuarterNoteBeat(std::uint8_t q) override {
        // The quarter note is reported before the quantum it belongs to, so `quanta` is still one
        // behind here. Adding 1 makes a quarter and a sixteenth on the same clock log the same
        // number, as in "quarter 1 @1" and "beat 0 @1".
        calls.push_back("quarter " + std::to_string(q) + " @" + std::to_string(quanta + 1));
    }
    std::pair<std::uint8_t, std::uint64_t> last;
};

struct Tempi : BRMIDITempoObserver {
    Calls calls;
    void midiClockLeaderMode() override { calls.push_back("leaderMode"); }
    void midiClockLeaderEnabled() override { calls.push_back("leaderEnabled"); }
    void receivedTempo(double, const std::string& label) override { calls.push_back("tempo " + label); }
};

class BRMIDITempoListenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A history limit of 1 makes the averaging keep two values.
        listener = BRMIDITempoListener::create(0.98, 1);
        listener->clockListener->addObserver(beats);
        listener->addObserver(tempi);
    }
    // Runs what the test left on the main queue while the listener and observers still exist, so
    // that nothing spills into the next test.
    void TearDown() override { RunLoop::main().runUntilIdle(); }
    void send(std::uint8_t byte, MIDITimeStamp stamp = 0) { listener->receivedMIDISystemCommand({byte}, 0, stamp); }

    // Members are destroyed in reverse order, so declaring the clock first keeps it in place until
    // the listener and observers are gone.
    TestClock clock;
    std::shared_ptr<BRMIDITempoListener> listener;
    std::shared_ptr<Beats> beats = std::make_shared<Beats>();
    std::shared_ptr<Tempi> tempi = std::make_shared<Tempi>();
};
}  // namespace

TEST_F(BRMIDITempoListenerTest, CountsQuarterNotesAndSixteenthsWhilePlaying) {
    for (int i = 0; i < 3; ++i) send(0xF8, 1000 + i);
    EXPECT_TRUE(beats->calls.empty());  // stopped: only quanta, with frozen counts
    EXPECT_EQ(beats->last, (std::pair<std::uint8_t, std::uint64_t>{0, 0}));
    // The quantum counter advanced even while stopped, so both sides go back to 0 to let the
    // numbers below start at 1.
    beats->quanta = 0;
    listener->clockListener->quantumCounter = 0;

    send(0xFA);
    // 48 clocks are two quarter notes of 24, or eight sixteenths of 6. Sixteenth k, counted from
    // 0, falls on quantum 6k + 1, so beat 7 comes at 43.
    for (int i = 0; i < 48; ++i) send(0xF8, 2000 + i);
    EXPECT_EQ(beats->quanta, 48u);
    EXPECT_EQ(beats->calls, (Calls{"prepare start", "first start", "quarter 1 @1", "beat 0 @1", "beat 1 @7", "beat 2 @13",
                                   "beat 3 @19", "quarter 2 @25", "beat 4 @25", "beat 5 @31", "beat 6 @37",
                                   "beat 7 @43"}));

    // Stop, then continue: the counts go on from where they stopped.
    beats->calls.clear();
    send(0xFC);
    send(0xFB);
    for (int i = 0; i < 24; ++i) send(0xF8, 3000 + i);
    EXPECT_EQ(beats->calls, (Calls{"stop", "prepare continue", "first continue", "quarter 3 @49", "beat 8 @49",
                                   "beat 9 @55", "beat 10 @61", "beat 11 @67"}));
}

TEST_F(BRMIDITempoListenerTest, TurnsClockStampsIntoATempo) {
    // A nonzero denominator keeps the listener from reading the host's own timebase. With 125/3,
    // the 500000 ticks between stamps are 20833333 ns, and 2.5e9 divided by that is 120 BPM. The
    // listener's result lies 0.055 above this, hence 120.055.
    listener->timebaseInfo = {125, 3};
    EXPECT_EQ(tempi->calls, Calls{});
    send(0xF8, 1000000);
    EXPECT_EQ(tempi->calls, (Calls{"leaderMode"}));  // one stamp: no tempo yet
    send(0xF8, 1500000);
    EXPECT_NEAR(listener->tempo, 120.055, 1e-9);
    EXPECT_EQ(listener->tempoString, "120.06");
    // The same interval again gives the same text, so no second tempo call may follow.
    send(0xF8, 2000000);
    EXPECT_EQ(tempi->calls, (Calls{"leaderMode", "tempo 120.06"}));
    // A measured pair leaves its newer stamp behind to open the next pair.
    EXPECT_EQ(listener->clockEvents().size(), 1u);

    // Stamps that cannot be measured never pile up.
    for (int i = 0; i < 10; ++i) send(0xF8, 0);
    EXPECT_LE(listener->clockEvents().size(), 2u);
    send(0xFC);
    EXPECT_TRUE(listener->clockEvents().empty());
}

TEST_F(BRMIDITempoListenerTest, APauseEndsTheClockAndIsNotMeasured) {
    listener->timebaseInfo = {125, 3};
    send(0xF8, 1000000);
    send(0xF8, 1500000);
    // One second is under the 1.6 second limit, so the clock still counts as running when the next
    // stamp arrives. The 1.7 seconds further down exceed it. A single "leaderEnabled" also shows
    // that the earlier clocks' timeouts did not report.
    RunLoop::main().runFor(1.0);
    send(0xF8, 2000000);
    RunLoop::main().runFor(1.7);
    EXPECT_EQ(tempi->calls, (Calls{"leaderMode", "tempo 120.06", "leaderEnabled"}));
    EXPECT_FALSE(listener->incomingClockActive);
    // Ten seconds later the clock comes back: no tempo from the gap.
    send(0xF8, 2000000 + 240000000);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(tempi->calls.back(), "leaderMode");
    // Three clocks gave two intervals. The gap of 240000000 ticks is 10 seconds and would have
    // added a third value of about 0.3 BPM.
    EXPECT_EQ(listener->bpmStats().bpmHistory.size(), 2u);
}

TEST_F(BRMIDITempoListenerTest, StatisticsWindowsAndRegression) {
    BPMHistoryStatistics stats;
    // A window gets its mean once the history is longer than the window. 48 values therefore fill
    // the windows of 3, 6, 12 and 24, and the 49th adds the window of 48 and with it the
    // regression line.
    for (int i = 0; i < 48; ++i) stats.record(120, 1000 + 10 * i);
    EXPECT_EQ(stats.bpmStats.size(), 4u);
    EXPECT_FALSE(stats.lineFn);
    stats.record(120, 1480);
    EXPECT_EQ(stats.bpmStats.size(), 5u);
    ASSERT_TRUE(stats.lineFn);
    EXPECT_NEAR(stats.lineFn->slope, 0, 1e-12);
    EXPECT_NEAR(stats.lineFn->c, 120, 1e-9);
    for (int i = 0; i < 400; ++i) stats.record(100, 2000 + i);
    // 449 values were recorded; the history keeps one more than its largest window, 384 + 1.
    EXPECT_EQ(stats.bpmHistory.size(), 385u);

    BPMHistoryAveraging averaging;
    averaging.countLimit = 1;
    for (double v : {100.0, 110.0, 130.0}) averaging.record(v);
    // The limit of 1 leaves 110 and 130; all three values would average 113.3.
    EXPECT_DOUBLE_EQ(averaging.results.avg, 120.0);
}

TEST(BPMHistoryStatistics, TheRegressionTakesItsMeansFromTheLast48ValuesAndItsSumsFromAll) {
    // 49 values 10 ticks apart from 1000; the oldest is 149, the others 100. The last 48 give
    // x̄ = 1245 and ȳ = 100; over all 49, Σ(t − x̄)(b − ȳ) = −245 · 49 and Σ(t − x̄)² = 100 · 9812.25.
    // Means over all 49 values would give a slope of −0.012 instead.
    BPMHistoryStatistics stats;
    for (int i = 0; i < 49; ++i) stats.record(i == 0 ? 149 : 100, static_cast<std::uint64_t>(1000 + 10 * i));
    ASSERT_TRUE(stats.lineFn);
    // Only the oldest value differs from ȳ, so the numerator has one term. The denominator is
    // 921200 from the last 48 stamps plus 245² = 60025 from the oldest.
    const double slope = -245.0 * 49 / 981225.0;
    EXPECT_NEAR(stats.lineFn->slope, slope, 1e-12);
    EXPECT_NEAR(stats.lineFn->c, 100 - 1245 * slope, 1e-9);
}

TEST(BPMHistoryStatistics, TimeAtInterpolatesOverTheLast96StampsAndTruncates) {
    struct Case {
        std::vector<std::uint64_t> times;
        std::uint64_t expected;
    };
    std::vector<std::uint64_t> even97;
    for (std::uint64_t i = 0; i < 97; ++i) even97.push_back(1000 + 10 * i);
    // The third case has its largest stamp in the middle, which shows that the span runs from
    // first to last stamp, not from smallest to largest. In the last case a span over all 97
    // stamps would give 1768.
    for (const auto& c : std::vector<Case>{
             {{}, 0},
             {{1234}, 1234},
             {{1000, 1100, 1002}, 1001},  // 1001.6, truncated
             {even97, 1770},              // from the second stamp: 1010 + 950 · 0.8
         }) {
        BPMHistoryStatistics stats;
        for (auto t : c.times) stats.record(120, t);
        EXPECT_EQ(stats.timeAt(0.8f), c.expected) << c.times.size() << " stamps";
    }
}

namespace {
// A clock whose tempo rises 2 BPM a second from 100 BPM at the first stamp (ticks are nanoseconds):
// each clock follows the previous one by the interval of the tempo at its own stamp, so every raw
// value lies on that line.
struct RisingClock {
    static constexpr double kStart = 1e9;
    static double bpmAt(double t) { return 100 + 2e-9 * (t - kStart); }
    std::vector<std::uint64_t> stamps;
    explicit RisingClock(int count) {
        double t = kStart;
        stamps.push_back(static_cast<std::uint64_t>(t));
        for (int i = 1; i < count; ++i) {
            // The interval depends on the tempo at its own end, so it is found by iteration. 2.5e9
            // is the nanoseconds in a minute divided by 24 clocks, and 0.055 is taken off because
            // the listener's result includes it. Each pass shrinks the error about 2000-fold, so
            // four are plenty.
            double interval = 2.5e9 / (bpmAt(t) - 0.055);
            for (int k = 0; k < 4; ++k) interval = 2.5e9 / (bpmAt(t + interval) - 0.055);
            t = std::round(t + interval);
            stamps.push_back(static_cast<std::uint64_t>(t));
        }
    }
    // The time point 0.8 of the way over the last 96 raw values after clock `n` (one-based); the
    // first clock gives no raw value.
    double predictionTime(std::size_t n) const {
        // With n = 151 there are 150 raw values at indices 1 to 150, and the last 96 start at 55.
        // With n = 50 there are fewer than 96, so the span starts at index 1.
        std::size_t first = n - 1 > 96 ? n - 96 : 1;
        return std::trunc(double(stamps[first]) + double(stamps[n - 1] - stamps[first]) * double(0.8f));
    }
};
}  // namespace

TEST_F(BRMIDITempoListenerTest, ARisingTempoIsPredictedFromTheRegressionOnceItExists) {
    auto single = BRMIDITempoListener::create(0.98, 0);  // the tempo is the latest value fed
    single->timebaseInfo = {1, 1};
    RisingClock rising(151);
    struct Check {
        std::size_t clocks;
        bool predicted;
    };
    // Carried over from row to row: each check sends just the clocks still lacking, so the rows
    // must be in rising order.
    std::size_t sent = 0;
    // 49 clocks give 48 raw values, one too few for a regression; 50 give enough. 151 goes past
    // the 96-stamp span, so its start has moved on.
    for (const auto& c : std::vector<Check>{{10, false}, {49, false}, {50, true}, {90, true}, {151, true}}) {
        while (sent < c.clocks) single->receivedMIDISystemCommand({0xF8}, 0, rising.stamps[sent++]);
        SCOPED_TRACE(c.clocks);
        const double latest = RisingClock::bpmAt(double(rising.stamps[c.clocks - 1]));
        if (c.predicted) {
            EXPECT_NEAR(single->tempo, RisingClock::bpmAt(rising.predictionTime(c.clocks)), 1e-4);
            EXPECT_LT(single->tempo, latest - 0.1);  // the prediction lies behind the newest clock
        } else {
            EXPECT_NEAR(single->tempo, latest, 1e-4);
        }
    }
    EXPECT_EQ(single->bpmStats().bpmHistory.size(), 150u);
}

TEST_F(BRMIDITempoListenerTest, AnObserverThatWaitsOnTheMainThreadDoesNotBlockTheClockTimeout) {
    // Told a tempo on the receive thread, it waits until the main thread has run the clock timeout.
    struct WaitsForMain : BRMIDITempoObserver {
        std::mutex mutex;
        std::condition_variable changed;
        bool told = false, timedOut = false, sawTimeout = false;
        void receivedTempo(double, const std::string&) override {
            std::unique_lock lock(mutex);
            told = true;
            changed.notify_all();
            // Waiting releases this observer's mutex, so the main thread can report the timeout.
            // If the listener held its own lock during this call, the main thread would be stuck
            // in the timeout until these 3 seconds ran out, and the test would fail instead of
            // hanging.
            sawTimeout = changed.wait_for(lock, std::chrono::seconds(3), [&] { return timedOut; });
        }
        void midiClockLeaderEnabled() override {
            std::lock_guard lock(mutex);
            timedOut = true;
            changed.notify_all();
        }
    };
    auto waiter = std::make_shared<WaitsForMain>();
    listener->timebaseInfo = {125, 3};
    listener->addObserver(waiter);
    send(0xF8, 1000000);
    RunLoop::main().runUntilIdle();
    std::thread receive([&] { send(0xF8, 1500000); });
    bool told;
    {
        std::unique_lock lock(waiter->mutex);
        // The main loop must not run before the observer is inside its call, or the two threads
        // would not overlap.
        told = waiter->changed.wait_for(lock, std::chrono::seconds(3), [&] { return waiter->told; });
    }
    RunLoop::main().runFor(2.0);  // the clock times out on the main thread
    // `sawTimeout` is written on the receive thread without a later signal, so it may be read only
    // after the join.
    receive.join();
    EXPECT_TRUE(told);
    EXPECT_TRUE(waiter->sawTimeout);
    EXPECT_FALSE(listener->incomingClockActive);
}

TEST_F(MIDIServerFixture, TheTempoListenerFollowsAClockThroughTheHub) {
    auto hub = BRMIDI::create();
    MIDIEndpointRef clockSource = MIDIServer::shared().addSource("Clock", 400);
    // The timebase is not preset here, so the listener reads the host's; the expected text holds
    // where a tick is one nanosecond.
    auto listener = BRMIDITempoListener::create(0.98, 0);
    auto tempi = std::make_shared<Tempi>();
    listener->addObserver(tempi);
    hub->addListener(listener);
    hub->openInput(400);
    // 24 clocks a quarter note at 100 BPM: 25 ms apart, in nanoseconds.
    for (int i = 1; i <= 5; ++i) inject(clockSource, static_cast<MIDITimeStamp>(i) * 25000000, {0xF8});
    flush();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(tempi->calls.front(), "leaderMode");
    EXPECT_EQ(listener->tempoString, "100.06");
}
