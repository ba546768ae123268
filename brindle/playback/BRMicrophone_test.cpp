#include "brindle/playback/BRMicrophone.hpp"

#include "brindle/testing/BRGraphTesting.hpp"
#include "platform/audiotoolbox/AudioBufferList.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"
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
    const double none = std::nan("");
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
    mic = BRMicrophone::create();
    EXPECT_TRUE(sameFormat(mic->mixer()->inputFormat(0), AVAudioFormat::standard(48000, 2)));
    mic->detach();

    auto given = AVAudioFormat::standard(22050, 1);
    mic = BRMicrophone::create(given);
    EXPECT_TRUE(sameFormat(mic->mixer()->inputFormat(0), given));
    mic->detach();
}

TEST_F(BRMicrophoneTest, ARefusedDeviceIsLoggedAndThrown) {
    auto mic = BRMicrophone::create();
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
        AllocationCounter counter;
        engine->renderOffline(256, *out);
        EXPECT_EQ(counter.count(), 0u);
    }
    EXPECT_FLOAT_EQ(out->floatChannelData()[0][100], 0.25f);
    mic->stop();
    engine->renderOffline(256, *out);
    EXPECT_FLOAT_EQ(out->floatChannelData()[0][100], 0.0f);
}
