/*
 * Runs the player against a manual host clock and a MIDI destination that records each packet. The
 * player's thread still wakes in real time, but what is due depends only on the clock, so the
 * tests set the clock to a chosen moment and then wait for the thread to catch up. The fixture
 * builds one sequence with one track bound to the destination; the tests add notes, tempos or loop
 * settings and check arrival times, bytes and the player's time.
 */
#include "platform/audiotoolbox/MusicPlayer.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audiotoolbox/HostTime.hpp"
#include "platform/coremidi/MIDIServer.hpp"

namespace {
struct Packet {
    MIDITimeStamp stamp;
    std::vector<std::uint8_t> bytes;
};

// Reads the thread count the Linux kernel reports for this process, or gives -1 if the line is not
// found.
int threadCount() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
    return -1;
}

class MusicPlayerTest : public ::testing::Test {
protected:
    static constexpr std::uint64_t kStart = 5'000'000'000;  // host ticks (nanoseconds) at start

    void SetUp() override {
        MIDIServer::shared().setSystemBridgeEnabled(false);
        MIDIServer::shared().reset();
        HostClock::useManualClock(kStart);
        // The block runs on the thread that sends, normally the player's, so `received` is reached
        // only under the mutex.
        destination = MIDIServer::shared().addDestination("Sink", [this](const MIDIPacketList* list) {
            std::lock_guard lock(mutex);
            const MIDIPacket* p = &list->packet[0];
            // Packets vary in length, so the next one is found with MIDIPacketNext and not by
            // indexing.
            for (std::uint32_t i = 0; i < list->numPackets; ++i, p = MIDIPacketNext(p))
                received.push_back({p->timeStamp, {p->data, p->data + p->length}});
        });
        ASSERT_EQ(NewMusicSequence(&sequence), noErr);
        ASSERT_EQ(MusicSequenceGetTempoTrack(sequence, &tempo), noErr);
        ASSERT_EQ(MusicSequenceNewTrack(sequence, &track), noErr);
        ASSERT_EQ(MusicTrackSetDestMIDIEndpoint(track, destination), noErr);
        ASSERT_EQ(NewMusicPlayer(&player), noErr);
        ASSERT_EQ(MusicPlayerSetSequence(player, sequence), noErr);
    }
    void TearDown() override {
        // The player goes first: disposing of it joins its thread before the sequence, the clock
        // and the recorded packets go away.
        DisposeMusicPlayer(player);
        DisposeMusicSequence(sequence);
        HostClock::restore();
        MIDIServer::shared().reset();
    }

    void note(double beat, std::uint8_t key, float duration = 0.25f) {
        MIDINoteMessage message{0, key, 100, 0, duration};
        ASSERT_EQ(MusicTrackNewMIDINoteEvent(track, beat, &message), noErr);
    }
    // The note-ons received so far.
    std::vector<Packet> ons() {
        std::lock_guard lock(mutex);
        std::vector<Packet> out;
        for (const auto& p : received)
            if (p.bytes.size() == 3 && (p.bytes[0] & 0xF0) == 0x90) out.push_back(p);
        return out;
    }
    // Polls for about two seconds of real time, as the player's thread needs a wake or more to see
    // the new clock value.
    bool waitForOns(std::size_t count) {
        for (int i = 0; i < 2000; ++i) {
            if (ons().size() >= count) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Half a tick is added so that the cast rounds to the nearest: 0.5 s gives 5,500,000,000.
    static std::uint64_t at(double seconds) { return kStart + static_cast<std::uint64_t>(seconds * 1e9 + 0.5); }

    // Steps the clock to each expected time and checks that the note arrives then, stamped with
    // it, and not before.
    void expectOnsAt(const std::vector<double>& seconds) {
        for (std::size_t i = 0; i < seconds.size(); ++i) {
            // A note at the start has no earlier moment to check.
            if (seconds[i] > 0) {
                HostClock::setTicks(at(seconds[i]) - 2'000'000);  // 2 ms early: not yet
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                ASSERT_EQ(ons().size(), i) << "note " << i << " came early";
            }
            HostClock::setTicks(at(seconds[i]));
            ASSERT_TRUE(waitForOns(i + 1)) << "note " << i << " never came";
            const auto stamp = static_cast<double>(ons()[i].stamp);
            // The stamp may differ from the expected time by 1 ms, which is 1e6 ticks.
            EXPECT_NEAR(stamp, static_cast<double>(at(seconds[i])), 1e6) << "note " << i;
        }
    }

    std::mutex mutex;
    std::vector<Packet> received;
    MIDIEndpointRef destination = 0;
    MusicSequence sequence = nullptr;
    MusicTrack tempo = nullptr;
    MusicTrack track = nullptr;
    MusicPlayer player = nullptr;
};
}  // namespace

TEST_F(MusicPlayerTest, EventsReachTheEndpointAtTheTempoMapsTimes) {
    // 120 BPM, 60 BPM from beat 2, 240 BPM from beat 3.
    MusicTrackNewExtendedTempoEvent(tempo, 0, 120);
    MusicTrackNewExtendedTempoEvent(tempo, 2, 60);
    MusicTrackNewExtendedTempoEvent(tempo, 3, 240);
    for (int beat : {0, 1, 2, 3, 4}) note(beat, static_cast<std::uint8_t>(60 + beat));
    ASSERT_EQ(MusicPlayerStart(player), noErr);
    bool playing = false;
    MusicPlayerIsPlaying(player, &playing);
    EXPECT_TRUE(playing);
    // Beats 0 to 2 take half a second each, beat 2 to 3 a full second and beat 3 to 4 a quarter: 1
    // + 1 + 0.25 = 2.25.
    ASSERT_NO_FATAL_FAILURE(expectOnsAt({0, 0.5, 1, 2, 2.25}));
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(ons()[i].bytes, (std::vector<std::uint8_t>{0x90, std::uint8_t(60 + i), 100}));

    MusicTimeStamp time = 0;
    MusicPlayerGetTime(player, &time);
    EXPECT_DOUBLE_EQ(time, 4);
    ASSERT_EQ(MusicPlayerStop(player), noErr);
    MusicPlayerIsPlaying(player, &playing);
    EXPECT_FALSE(playing);
    // The last note was still sounding: its off goes out at the stop.
    std::lock_guard lock(mutex);
    // The note at beat 4 lasts until 4.25 while the clock stands at beat 4, so its note-off was
    // still pending.
    EXPECT_EQ(received.back().bytes, (std::vector<std::uint8_t>{0x80, 64, 0}));
}

TEST_F(MusicPlayerTest, LoopsTracksAndFollowsThePlayRate) {
    note(0, 60);
    note(1, 61);
    note(3, 99);  // beyond the loop: never played while it loops for ever
    // A loop of two beats; the count of 0 repeats it without end.
    MusicTrackLoopInfo loop{2, 0};
    ASSERT_EQ(MusicTrackSetProperty(track, kSequenceTrackProperty_LoopInfo, &loop, sizeof loop), noErr);
    ASSERT_EQ(MusicPlayerSetPlayRateScalar(player, 2), noErr);
    ASSERT_EQ(MusicPlayerStart(player), noErr);
    // 120 BPM at twice the rate: a beat every quarter second, through three passes.
    ASSERT_NO_FATAL_FAILURE(expectOnsAt({0, 0.25, 0.5, 0.75, 1.0, 1.25}));
    const auto got = ons();
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].bytes[1], i % 2 ? 61 : 60) << i;
    MusicTimeStamp time = 0;
    MusicPlayerGetTime(player, &time);
    // 1.25 s at four beats a second is beat 5: the player's time counts on through the passes and
    // does not wrap at 2.
    EXPECT_DOUBLE_EQ(time, 5);
}

TEST_F(MusicPlayerTest, AFinitePassCountPlaysTheRestAfterTheLastPass) {
    note(0, 60);
    note(2.5, 70);
    MusicTrackLoopInfo loop{2, 2};
    MusicTrackSetProperty(track, kSequenceTrackProperty_LoopInfo, &loop, sizeof loop);
    ASSERT_EQ(MusicPlayerStart(player), noErr);
    // At half a second a beat, beat 4.5 comes at 2.25 s.
    ASSERT_NO_FATAL_FAILURE(expectOnsAt({0, 1, 2.25}));  // beats 0, 2 and 2.5 + 2
    EXPECT_EQ(ons()[2].bytes[1], 70);
}

TEST_F(MusicPlayerTest, EditsWhilePlayingAndStartingAtATime) {
    ASSERT_EQ(MusicPlayerSetTime(player, 2), noErr);
    ASSERT_EQ(MusicPlayerStart(player), noErr);
    // Both notes are added while the player runs. The clock has not moved from beat 2, so beat 3
    // is still ahead and due after 0.5 s.
    note(1, 50);  // before the start: not played
    note(3, 51);
    // Adds and clears events from beat 10 on while the player's thread reads the same track. The
    // clock gets no further than beat 3, so none of them comes due.
    std::thread editor([this] {
        for (int i = 0; i < 200; ++i) {
            MIDIChannelMessage message{0xB0, 1, static_cast<std::uint8_t>(i % 128), 0};
            MusicTrackNewMIDIChannelEvent(track, 10 + i * 0.01, &message);
            MusicTrackClear(track, 10, 10 + i * 0.005);
        }
    });
    ASSERT_NO_FATAL_FAILURE(expectOnsAt({0.5}));
    editor.join();
    EXPECT_EQ(ons()[0].bytes[1], 51);
    ASSERT_EQ(MusicPlayerStop(player), noErr);
}

TEST_F(MusicPlayerTest, APlayerThatIsNotPlayingHoldsNoThread) {
    const int before = threadCount();
    std::vector<MusicPlayer> idle(8);
    for (auto& p : idle) {
        ASSERT_EQ(NewMusicPlayer(&p), noErr);
        MusicPlayerSetSequence(p, sequence);
        MusicPlayerSetTime(p, 1);
    }
    // Binding a sequence and setting a time must not start a thread; only MusicPlayerStart does.
    EXPECT_EQ(threadCount(), before);
    for (auto p : idle) DisposeMusicPlayer(p);

    MusicPlayer unbound = nullptr;
    NewMusicPlayer(&unbound);
    // A player with no sequence cannot start, and a rate of 0 is refused even then.
    EXPECT_EQ(MusicPlayerStart(unbound), kAudioToolboxErr_NoSequence);
    EXPECT_EQ(MusicPlayerSetPlayRateScalar(unbound, 0), kAudio_ParamError);
    DisposeMusicPlayer(unbound);
}
