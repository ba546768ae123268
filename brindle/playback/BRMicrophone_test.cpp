/*
 * Checks the microphone node at three levels: its volume state alone, the format of its input
 * connection, and the samples that come out of a running engine. The sample tests use offline
 * manual rendering with a supplied input block, so their signal is exact and no device is
 * involved. The last test runs the engine in real time and, when a JACK server is named, loops a
 * tone from the output back to the input. Pitch is measured by counting upward zero crossings in
 * both tone tests.
 */
#include "brindle/playback/BRMicrophone.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "brindle/tables/testing/BRTapTesting.hpp"
#include "brindle/testing/BRGraphTesting.hpp"
#include "platform/audiotoolbox/AudioBufferList.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/avfoundation/AVAudioSession.hpp"
#include "platform/foundation/OSLog.hpp"
#include "platform/testing/AllocationCounter.hpp"

namespace {
using BRMicrophoneTest = BRGraphTest;
}

TEST_F(BRMicrophoneTest, StartStopAndVolumeOnlyMoveTheMixerVolume) {
    auto mic = BRMicrophone::create();
    ASSERT_TRUE(mic);
    EXPECT_TRUE(BRSettings::audioInputEnabled());
    EXPECT_EQ(mic->avAudioNode(), mic->mixer());
    struct Step {
        const char* what;
        double set;  // a volume to set, or NaN to stop / start
        bool stop;
        double volume, lastKnown;
    };
    // NaN marks a row that sets no volume. It compares unequal even to itself, so the loop has to
    // test it with `isnan`.
    const double none = std::nan("");
    // The rows run in order on one microphone, so each builds on the state before it. A stop saves
    // the volume (0.5 after \"stop half\"), a second stop leaves it alone, and setting -1 gives
    // volume 0 without touching the saved 0.5, which the next start brings back.
    const Step steps[] = {
        {"new", none, false, 1.0, 1.0},
        {"stop", none, true, 0.0, 1.0},
        {"start", none, false, 1.0, 1.0},
        {"start again", none, false, 1.0, 1.0},
        {"half", 0.5, false, 0.5, 1.0},
        {"stop half", none, true, 0.0, 0.5},
        {"stop again", none, true, 0.0, 0.5},
        {"start half", none, false, 0.5, 0.5},
        {"negative", -1, false, 0.0, 0.5},
        {"start after negative", none, false, 0.5, 0.5},
        {"loud", 3, false, 3.0, 0.5},
    };
    // The \"new\" row would otherwise fall through to `start()`; skipping that lets it check the
    // state straight after creation.
    bool first = true;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (!std::isnan(s.set))
            mic->setVolume(s.set);
        else if (s.stop)
            mic->stop();
        else if (!first)
            mic->start();
        first = false;
        EXPECT_DOUBLE_EQ(mic->volume(), s.volume);
        EXPECT_DOUBLE_EQ(mic->lastKnownVolume(), s.lastKnown);
        EXPECT_EQ(mic->isStarted(), s.volume != 0);
        EXPECT_FLOAT_EQ(mic->mixer()->outputVolume(), static_cast<float>(s.volume));
    }
    EXPECT_EQ(mic->mixer()->engine(), BRManager::engine());
}

TEST_F(BRMicrophoneTest, TheConnectionRunsAtTheSessionRate) {
    // Set before the microphone is created, because the session rate is read once, when the
    // connection is made.
    AVAudioSession::sharedInstance()->setHardwareSampleRate(48000);
    // The device input carries a layout: its sample format and layout are kept.
    auto device = BRManager::engine()->inputNode()->inputFormat(0);
    ASSERT_TRUE(device->channelLayout());
    auto mic = BRMicrophone::create();
    ASSERT_TRUE(mic);
    auto format = mic->mixer()->inputFormat(0);
    EXPECT_DOUBLE_EQ(format->sampleRate(), 48000);
    EXPECT_EQ(format->channelCount(), device->channelCount());
    EXPECT_EQ(format->commonFormat(), device->commonFormat());
    EXPECT_EQ(format->channelLayout()->layoutTag(), device->channelLayout()->layoutTag());
    mic->detach();

    // Manual rendering input has no layout: standard stereo at the session's rate.
    BRManager::engine()->enableManualRenderingMode(AVAudioEngineManualRenderingMode::offline,
                                                   AVAudioFormat::standard(44100, 1), 512);
    // The engine now renders mono at 44100, yet stereo at 48000 is expected: the fallback takes
    // its rate from the session and its channel count is fixed at two.
    mic = BRMicrophone::create();
    EXPECT_TRUE(sameFormat(mic->mixer()->inputFormat(0), AVAudioFormat::standard(48000, 2)));
    mic->detach();

    auto given = AVAudioFormat::standard(22050, 1);
    // A given format replaces the device's entirely, so neither the session's 48000 nor the
    // fallback's two channels may show up here.
    mic = BRMicrophone::create(given);
    EXPECT_TRUE(sameFormat(mic->mixer()->inputFormat(0), given));
    mic->detach();
}

TEST_F(BRMicrophoneTest, ARefusedDeviceIsLoggedAndThrown) {
    auto mic = BRMicrophone::create();
    // The capture begins after creation, so the first message seen comes from the refused device.
    // Both overloads log, as the second calls the first.
    OSLogCapture capture;
    EXPECT_THROW(mic->setDevice(BRDevice("No Such Input", "none")), NSError);
    NSError error("", 0);
    EXPECT_FALSE(mic->setDevice(BRDevice("No Such Input", "none"), &error));
    EXPECT_FALSE(error.domain().empty());
    auto messages = capture.messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages[0].find("Could not set input device"), std::string::npos);
}

TEST_F(BRMicrophoneTest, TheInputIsHeardThroughTheMixer) {
    auto engine = BRManager::engine();
    engine->enableManualRenderingMode(AVAudioEngineManualRenderingMode::offline, BRSettings::audioFormat(), 512);
    // Two separate channel buffers of 512 floats, 2048 bytes each. The input block hands out this
    // same list on each call, so it has to outlive the rendering.
    auto input = AudioBufferListCreate(2, 512 * sizeof(float));
    for (UInt32 c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i) static_cast<float*>(input->mBuffers[c].mData)[i] = 0.25f;
    ASSERT_TRUE(engine->inputNode()->setManualRenderingInputPCMFormat(
        BRSettings::audioFormat(), [&](AVAudioFrameCount) -> const AudioBufferList* { return input.get(); }));
    auto mic = BRMicrophone::create();
    BRManager::connect(mic->avAudioNode(), engine->mainMixerNode(), BRSettings::audioFormat());
    engine->start();
    auto out = AVAudioPCMBuffer::create(BRSettings::audioFormat(), 512);
    {
        // Covers the render call alone, which must do its work without allocating; the output
        // buffer is made beforehand for that reason.
        AllocationCounter counter;
        engine->renderOffline(256, *out);
        EXPECT_EQ(counter.count(), 0u);
    }
    EXPECT_FLOAT_EQ(out->floatChannelData()[0][100], 0.25f);
    mic->stop();
    // The input block still supplies 0.25, so the zero read next comes from the mixer's volume and
    // not from a missing input.
    engine->renderOffline(256, *out);
    EXPECT_FLOAT_EQ(out->floatChannelData()[0][100], 0.0f);
}

TEST_F(BRMicrophoneTest, AnInputAtAnotherRateKeepsItsPitchInTheGraph) {
    // Session and manual-rendering input at 48 kHz, the graph at 44.1 kHz.
    AVAudioSession::sharedInstance()->setHardwareSampleRate(48000);
    auto engine = BRManager::engine();
    engine->enableManualRenderingMode(AVAudioEngineManualRenderingMode::offline, BRSettings::audioFormat(), 512);
    // The input block writes as many frames as it is asked for, so the buffer has to hold the
    // largest request. A 512-frame cycle at 44100 needs about 557 frames at 48000, well within
    // 4096.
    auto input = AudioBufferListCreate(2, 4096 * sizeof(float));
    double phase = 0;
    ASSERT_TRUE(engine->inputNode()->setManualRenderingInputPCMFormat(
        AVAudioFormat::standard(48000, 2), [&](AVAudioFrameCount frames) -> const AudioBufferList* {
            // The phase lives outside the block and runs on from call to call, so consecutive
            // blocks join without a jump. At 48000 a 1000 Hz cycle takes 48 frames.
            for (AVAudioFrameCount i = 0; i < frames; ++i, phase += 2 * M_PI * 1000 / 48000)
                for (UInt32 c = 0; c < 2; ++c) static_cast<float*>(input->mBuffers[c].mData)[i] = 0.5f * float(std::sin(phase));
            return input.get();
        }));
    auto mic = BRMicrophone::create();
    ASSERT_TRUE(mic);
    EXPECT_DOUBLE_EQ(mic->mixer()->inputFormat(0)->sampleRate(), 48000);
    BRManager::connect(mic->avAudioNode(), engine->mainMixerNode(), BRSettings::audioFormat());
    engine->start();
    auto out = AVAudioPCMBuffer::create(BRSettings::audioFormat(), 512);
    std::vector<float> left;
    // 44100 / 512 rounds down to 86 cycles, or 44032 samples, just under a second of output.
    for (int cycle = 0; cycle < 44100 / 512; ++cycle) {
        AllocationCounter counter;
        engine->renderOffline(512, *out);
        EXPECT_EQ(counter.count(), 0u);
        left.insert(left.end(), out->floatChannelData()[0], out->floatChannelData()[0] + 512);
    }
    std::size_t crossings = 0, first = 0, last = 0;
    float peak = 0;
    // The first 1000 samples are skipped so that the beginning of the signal can't disturb the
    // count or the peak.
    for (std::size_t i = 1000; i < left.size(); ++i) {
        peak = std::max(peak, std::fabs(left[i]));
        // One upward crossing per period: the sample before is negative and this one is not.
        if (left[i - 1] < 0 && left[i] >= 0) {
            if (!first) first = i;
            last = i;
            ++crossings;
        }
    }
    // A run of n crossings spans n - 1 periods. At 44100 a 1000 Hz tone has 44.1 samples per
    // period, so about 975 periods are averaged here and the result can be held to 1 Hz.
    EXPECT_NEAR((crossings - 1) * 44100.0 / double(last - first), 1000, 1);  // not 1088 Hz
    EXPECT_NEAR(peak, 0.5f, 0.01f);
    mic->detach();
}

namespace {
// On the device: under the JACK server of the test script (BRINDLE_JACK_SERVER) the engine's own
// output is looped back into its capture ports; on the null device the input is silent.
class RealtimeBRMicrophone : public BRGraphTest {
protected:
    static bool jack() {
        const char* name = std::getenv("BRINDLE_JACK_SERVER");
        if (!name || !*name) return false;
        // The JACK library and the `jack_lsp` and `jack_connect` commands started later read this
        // variable, so it has to be set before the engine is first used.
        setenv("JACK_DEFAULT_SERVER", name, 1);
        return true;
    }
};
}  // namespace

TEST_F(RealtimeBRMicrophone, AToneThroughTheServerArrivesAtItsPitch) {
    const bool onJack = jack();
    std::printf("microphone node test on %s\n", onJack ? "the JACK server" : "the null device");
    AVAudioSession::sharedInstance()->setCategory(AVAudioSessionCategoryPlayAndRecord, AVAudioSessionModeDefault, {});
    auto engine = BRManager::engine();
    auto mic = BRMicrophone::create();
    ASSERT_TRUE(mic);
    // The tone goes out; the microphone is heard only by its tap (a silent mixer keeps it pulled).
    auto sine = std::make_shared<BRTapSineSource>(440, std::vector<float>{0.5f, 0.5f});
    engine->attach(sine);
    engine->connect(sine, engine->mainMixerNode(), engine->outputNode()->outputFormat(0));
    auto silent = std::make_shared<AVAudioMixerNode>();
    // The tap sits on the microphone's own mixer, ahead of this one, so it still gets the full
    // signal while nothing of it reaches the output and feeds back into the loop.
    silent->setOutputVolume(0);
    engine->attach(silent);
    engine->connect(mic->mixer(), silent, engine->outputNode()->outputFormat(0));
    engine->connect(silent, engine->mainMixerNode(), engine->outputNode()->outputFormat(0));
    // The tap block may run on another thread, so access to the collected samples goes through
    // this mutex.
    std::mutex mutex;
    std::vector<float> heard;
    mic->mixer()->installTap(0, 1024, nullptr, [&](const std::shared_ptr<AVAudioPCMBuffer>& b, const auto&) {
        std::lock_guard<std::mutex> lock(mutex);
        heard.insert(heard.end(), b->floatChannelData()[0], b->floatChannelData()[0] + b->frameLength());
    });
    engine->start();
    if (onJack) {
        // Our client is the one with capture ports; its ports may take a moment to show.
        const char* find = "jack_lsp | grep -m1 '^Brindle[^:]*:inport 0$' | cut -d: -f1";
        bool listed = false;
        for (int i = 0; i < 100 && !listed; ++i) {
            // The exit status is 0 once the search prints a client name. With 100 tries 20 ms
            // apart, the ports get at least two seconds to appear.
            listed = std::system((std::string("test -n \"$(") + find + ")\"").c_str()) == 0;
            if (!listed) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(listed) << "the engine's capture ports are not on the server";
        // Joins output 0 to input 0 and output 1 to input 1 of the same client, which closes the
        // loop outside the engine.
        ASSERT_EQ(std::system((std::string("c=$(") + find +
                               "); for p in 0 1; do jack_connect \"$c:outport $p\" \"$c:inport $p\"; done")
                                  .c_str()),
                  0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    engine->stop();
    // The tap block refers to local variables of this test, so it is removed before they go out of
    // scope.
    mic->mixer()->removeTap(0);
    std::lock_guard<std::mutex> lock(mutex);
    const double rate = mic->mixer()->outputFormat(0)->sampleRate();
    // Asks for 0.3 s of sound out of the 0.8 s waited, which leaves room for a slow start. At
    // 48000 that is 14400 samples.
    ASSERT_GT(heard.size(), rate * 0.3);
    // The null device delivers silence, so there is no tone to measure; that the tap was fed is
    // the whole check there.
    if (!onJack) return;
    std::size_t crossings = 0, first = 0, last = 0;
    float peak = 0;
    // Only the second half is measured, when the loop has had time to settle. The length check
    // above also keeps `i - 1` in range.
    for (std::size_t i = heard.size() / 2; i < heard.size(); ++i) {
        peak = std::max(peak, std::fabs(heard[i]));
        if (heard[i - 1] < 0 && heard[i] >= 0) {
            if (!first) first = i;
            last = i;
            ++crossings;
        }
    }
    // Two percent allows 8.8 Hz either way, far looser than the offline test, as this signal
    // passes through a running server.
    EXPECT_NEAR((crossings - 1) * rate / double(last - first), 440, 440 * 0.02);
    EXPECT_NEAR(peak, 0.5f, 0.05f);
    mic->detach();
}
