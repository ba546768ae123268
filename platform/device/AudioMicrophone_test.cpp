// The microphone helper on a generated input (the device itself is exercised under JACK by the
// microphone tracker's test) and without any input device.
#include "platform/device/AudioMicrophone.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "platform/foundation/OSLog.hpp"

namespace {
// Callbacks arrive on the helper's thread while the test body may be reading, so the tallies are
// written under the mutex and are read under it while a microphone is running.
struct Collector : AudioMicrophoneDelegate {
    void microphoneHasBufferList(AudioMicrophone&, const AudioBufferList* list, std::uint32_t frames,
                                 std::uint32_t channels) override {
        std::lock_guard<std::mutex> lock(mutex);
        thread = std::this_thread::get_id();
        calls += 1;
        if (frames == 0) empties += 1;
        this->channels = channels;
        for (std::uint32_t i = 0; i < frames; ++i) {
            const float x = AudioBufferListChannel(list, 0)[i];
            // A sign change between neighbouring samples is one crossing, and last survives from
            // buffer to buffer, so a change that falls between two buffers still counts. A sine
            // crosses twice per period: 1000 Hz over 0.6 s gives about 1200.
            if ((last < 0) != (x < 0)) crossings += 1;
            last = x;
            peak = std::max(peak, std::fabs(x));
            if (channels > 1) rightPeak = std::max(rightPeak, std::fabs(AudioBufferListChannel(list, 1)[i]));
        }
        this->frames += frames;
    }
    std::mutex mutex;
    std::thread::id thread;
    std::uint64_t calls = 0, empties = 0, frames = 0, crossings = 0;
    std::uint32_t channels = 0;
    float last = 0, peak = 0, rightPeak = 0;
};

// Channel 0 carries a sine of amplitude 0.5 and any further channel a constant 0.25, so a test can
// tell the channels apart by their peaks. The phase is held by pointer because the lambda captures
// by value: it advances across calls and copies, and the wave has no jump at block edges.
AudioMicrophone::TestInput sineInput(double rate, std::uint32_t channels, double frequency,
                                     std::shared_ptr<std::atomic<bool>> stall = nullptr) {
    auto phase = std::make_shared<double>(0);
    return {rate, channels, [=](float* const* out, std::uint32_t count, std::uint32_t frames) {
                // The exchange clears the flag as it reads it, so each store(true) holds up a
                // single block for 1.5 s and the blocks after it flow normally.
                if (stall && stall->exchange(false)) std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                for (std::uint32_t i = 0; i < frames; ++i) {
                    const float v = 0.5f * static_cast<float>(std::sin(*phase));
                    *phase += 2 * M_PI * frequency / rate;
                    for (std::uint32_t c = 0; c < count; ++c) out[c][i] = c == 0 ? v : 0.25f;
                }
            }};
}

class RealtimeMicrophone : public ::testing::Test {
protected:
    // The test input is set on the class, not on one microphone, so it would otherwise still be
    // there for the next test.
    void TearDown() override { AudioMicrophone::setTestInput(std::nullopt); }
};
}  // namespace

TEST_F(RealtimeMicrophone, AGeneratedInputAt48kHzArrivesAt44100OnTheHelpersThread) {
    AudioMicrophone::setTestInput(sineInput(48000, 2, 1000));
    auto collector = std::make_shared<Collector>();
    AudioMicrophone mic(collector);
    mic.startFetchingAudio();
    EXPECT_TRUE(mic.isFetching());
    EXPECT_EQ(mic.deviceSampleRate(), 48000);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    mic.stopFetchingAudio();
    EXPECT_FALSE(mic.isFetching());
    std::lock_guard<std::mutex> lock(collector->mutex);
    const std::uint64_t frames = collector->frames, calls = collector->calls;
    EXPECT_NE(collector->thread, std::this_thread::get_id());
    EXPECT_EQ(collector->channels, 2u);
    // Sleeping is imprecise, so the range is wide: 26460 frames expected, give or take 6615.
    EXPECT_NEAR(double(frames), 0.6 * 44100, 0.15 * 44100);
    // Samples left at 48 kHz but counted at 44100 would measure 1000 * 44100 / 48000 = 918.75 Hz,
    // well outside the 20 Hz allowed. The frame count above is too loose to show that.
    EXPECT_NEAR(collector->crossings / 2.0 / (frames / 44100.0), 1000, 20);  // converted, not sped up
    EXPECT_NEAR(collector->peak, 0.5f, 0.02f);
    EXPECT_NEAR(collector->rightPeak, 0.25f, 0.02f);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(collector->calls, calls);  // stopped means stopped
}

TEST_F(RealtimeMicrophone, NoInputDeviceOrAStalledOneGivesOneLogLineAndAnEmptyBuffer) {
    OSLogCapture log;
    const char* saved = std::getenv("BRINDLE_AUDIO_BACKEND");
    // The text is copied because setenv may invalidate what getenv returned; from here on saved
    // only tells whether the variable was set.
    const std::string before = saved ? saved : "";
    setenv("BRINDLE_AUDIO_BACKEND", "null", 1);
    auto collector = std::make_shared<Collector>();
    {
        AudioMicrophone mic(collector);
        mic.startFetchingAudio();
        EXPECT_FALSE(mic.isFetching());
        mic.stopFetchingAudio();
    }
    if (saved) setenv("BRINDLE_AUDIO_BACKEND", before.c_str(), 1);
    else unsetenv("BRINDLE_AUDIO_BACKEND");
    // The failed start delivers the one empty buffer, and stopping a microphone that never ran
    // adds none. The collector is used again below, so the count goes on from 1.
    EXPECT_EQ(collector->empties, 1u);
    auto messages = log.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("The microphone could not be opened"), std::string::npos);

    // A device that stops calling back for over a second.
    log.clear();
    auto stall = std::make_shared<std::atomic<bool>>(false);
    AudioMicrophone::setTestInput(sineInput(44100, 1, 440, stall));
    AudioMicrophone mic(collector);
    mic.startFetchingAudio();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stall->store(true);
    // By now about 1.3 s of the 1.5 s stall has passed: late enough for the empty buffer that
    // follows 1 s of silence, early enough that the sound has not come back.
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));
    {
        // This microphone is still running, hence the lock; the scope lets go of it before the
        // stop, so a callback under way can finish.
        std::lock_guard<std::mutex> lock(collector->mutex);
        EXPECT_EQ(collector->empties, 2u);
    }
    mic.stopFetchingAudio();
    messages = log.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("The microphone stopped delivering audio"), std::string::npos);
}

// A delegate told there is no input may react at once: stopping, or trying again.
TEST_F(RealtimeMicrophone, TheDelegateMayStopOrRetryFromTheEmptyBufferOfAFailedStart) {
    // The null backend is still chosen when the first empty buffer starts the microphone again, so
    // that start fails too and brings the second one. The test for 1 ends the retrying there,
    // which is why 2 are expected.
    struct Retrier : AudioMicrophoneDelegate {
        void microphoneHasBufferList(AudioMicrophone& mic, const AudioBufferList*, std::uint32_t frames,
                                     std::uint32_t) override {
            if (frames != 0) return;
            empties += 1;
            mic.stopFetchingAudio();
            if (empties == 1) mic.startFetchingAudio();
        }
        int empties = 0;
    };
    const char* saved = std::getenv("BRINDLE_AUDIO_BACKEND");
    const std::string before = saved ? saved : "";
    setenv("BRINDLE_AUDIO_BACKEND", "null", 1);
    OSLogCapture log;
    auto retrier = std::make_shared<Retrier>();
    {
        AudioMicrophone mic(retrier);
        mic.startFetchingAudio();
        EXPECT_FALSE(mic.isFetching());
    }
    if (saved) setenv("BRINDLE_AUDIO_BACKEND", before.c_str(), 1);
    else unsetenv("BRINDLE_AUDIO_BACKEND");
    EXPECT_EQ(retrier->empties, 2);
}

// The empty buffer of a stalled device comes on the delivery thread: the delegate may stop and
// start again from there, and the new session delivers.
TEST_F(RealtimeMicrophone, TheDelegateMayRestartFromTheEmptyBufferOfAStall) {
    struct Restarter : Collector {
        void microphoneHasBufferList(AudioMicrophone& mic, const AudioBufferList* list, std::uint32_t frames,
                                     std::uint32_t channels) override {
            // The base class takes the mutex and releases it before returning. The mutex is not
            // recursive, so it is taken again only after the stop and start are done.
            Collector::microphoneHasBufferList(mic, list, frames, channels);
            if (frames != 0) return;
            mic.stopFetchingAudio();
            EXPECT_FALSE(mic.isFetching());
            mic.startFetchingAudio();
            std::lock_guard<std::mutex> lock(mutex);
            framesAtRestart = this->frames;
            restarts += 1;
        }
        std::uint64_t framesAtRestart = 0;
        int restarts = 0;
    };
    OSLogCapture log;
    auto stall = std::make_shared<std::atomic<bool>>(false);
    AudioMicrophone::setTestInput(sineInput(44100, 1, 440, stall));
    auto restarter = std::make_shared<Restarter>();
    {
        AudioMicrophone mic(restarter);
        mic.startFetchingAudio();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stall->store(true);
        // The stall lasts 1.5 s; the empty buffer comes after 1 s of it.
        bool restarted = false;
        for (int i = 0; i < 100 && !restarted; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::lock_guard<std::mutex> lock(restarter->mutex);
            // 4410 frames are 0.1 s at 44100 Hz, counted from the restart, so sound from before
            // the stall cannot satisfy this. The loop gives up after 100 rounds of 50 ms, about 5
            // s.
            restarted = restarter->restarts == 1 && restarter->frames > restarter->framesAtRestart + 4410;
        }
        EXPECT_TRUE(restarted);  // the new session's sound
        EXPECT_TRUE(mic.isFetching());
        // Declared after mic, so the mutex is free again before the microphone is destroyed.
        std::lock_guard<std::mutex> lock(restarter->mutex);
        EXPECT_EQ(restarter->empties, 1u);
    }
}
