// The microphone tracker on the capture device: under the JACK server of scripts/test
// (BRINDLE_JACK_SERVER) its capture port is fed by an engine playing a sine through JACK; without
// a server a generated input takes the device's place. The test says which ran.
#include "brindle/kernels/trackers/BRMicrophoneTrackerEngine.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "brindle/tables/testing/BRTapTesting.hpp"
#include "brindle/tables/trackers/BRMicrophoneTracker.hpp"
#include "platform/foundation/OSLog.hpp"
#include "platform/foundation/RunLoop.hpp"

namespace {
const char* jackServer() {
    const char* name = std::getenv("BRINDLE_JACK_SERVER");
    if (!name || !*name) return nullptr;
    setenv("JACK_DEFAULT_SERVER", name, 1);
    return name;
}

AudioMicrophone::TestInput generated(double rate, std::vector<double> frequencies) {
    auto phase = std::make_shared<std::vector<double>>(frequencies.size(), 0.0);
    return {rate, static_cast<std::uint32_t>(frequencies.size()),
            [=](float* const* out, std::uint32_t channels, std::uint32_t frames) {
                for (std::uint32_t c = 0; c < channels; ++c)
                    for (std::uint32_t i = 0; i < frames; ++i) {
                        out[c][i] = 0.5f * static_cast<float>(std::sin((*phase)[c]));
                        (*phase)[c] += 2 * M_PI * frequencies[c] / rate;
                    }
            }};
}

// Pumps the main loop until `done` or the time is up; true when done.
bool pumpUntil(const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        RunLoop::main().runFor(0.02);
    }
    return true;
}

class RealtimeMicrophoneTracker : public ::testing::Test {
protected:
    void SetUp() override { RunLoop::main(); }
    void TearDown() override {
        AudioMicrophone::setTestInput(std::nullopt);
        RunLoop::main().runUntilIdle();
    }
};
}  // namespace

TEST_F(RealtimeMicrophoneTracker, ASineIntoTheCapturePortReadsItsPitchWithinASecond) {
    const bool jack = jackServer() != nullptr;
    std::printf("microphone test on %s\n", jack ? "the JACK server's capture port" : "a generated input at 48 kHz");
    std::shared_ptr<AVAudioEngine> engine;
    if (jack) {
        engine = std::make_shared<AVAudioEngine>();
        auto sine = std::make_shared<BRTapSineSource>(440, std::vector<float>{0.5f, 0.5f});
        engine->attach(sine);
        engine->connect(sine, engine->mainMixerNode(), engine->outputNode()->outputFormat(0));
        engine->start();
    } else {
        AudioMicrophone::setTestInput(generated(48000, {440}));
    }
    BRMicrophoneTracker tracker(4096, 20);
    tracker.start();
    EXPECT_EQ(tracker.frequency(), 0);  // nothing delivered yet
    EXPECT_EQ(tracker.amplitude(), 0);
    const auto started = std::chrono::steady_clock::now();
    if (jack) {
        ASSERT_EQ(std::system("jack_connect \"$(jack_lsp | grep -m1 '^Brindle[^:]*:outport 0$' | cut -d: -f1):outport 0\" "
                              "\"$(jack_lsp | grep -m1 '^BrindleMicrophone[^:]*:inport 0$' | cut -d: -f1):inport 0\""),
                  0);
    }
    const bool found = pumpUntil([&] { return std::fabs(tracker.frequency() - 440) < 440 * 0.02; }, 1.0);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_TRUE(found) << "read " << tracker.frequency() << " Hz";
    EXPECT_LT(took, 1.2);
    // The first hop with sound may have started in silence; the next one is whole.
    pumpUntil([&] { return std::fabs(tracker.amplitude() - 0.5 / std::sqrt(2.0)) < 0.05; }, 0.5);
    EXPECT_NEAR(tracker.amplitude(), 0.5 / std::sqrt(2.0), 0.05);
    tracker.stop();
    EXPECT_FALSE(tracker.engine()->microphone().isFetching());  // released at once
    if (engine) engine->stop();
}

TEST_F(RealtimeMicrophoneTracker, AStereoListIsTrackedOnItsFirstBufferAndAnEmptyOneGivesZeros) {
    AudioMicrophone::setTestInput(generated(44100, {440, 660}));
    auto engine = BRMicrophoneTrackerEngine::create();
    engine->start();
    EXPECT_TRUE(pumpUntil([&] { return std::fabs(engine->frequency() - 440) < 4; }, 2.0)) << engine->frequency();
    engine->stop();
    RunLoop::main().runUntilIdle();
    EXPECT_GT(engine->amplitude(), 0.3f);

    // No input device: one log line, and the empty delivery brings both values back to 0.
    OSLogCapture log;
    AudioMicrophone::setTestInput(std::nullopt);
    const char* saved = std::getenv("BRINDLE_AUDIO_BACKEND");
    const std::string before = saved ? saved : "";
    setenv("BRINDLE_AUDIO_BACKEND", "null", 1);
    engine->start();
    if (saved) setenv("BRINDLE_AUDIO_BACKEND", before.c_str(), 1);
    else unsetenv("BRINDLE_AUDIO_BACKEND");
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(engine->frequency(), 0.0f);
    EXPECT_EQ(engine->amplitude(), 0.0f);
    EXPECT_EQ(log.messages().size(), 1u);
    engine->stop();
}
