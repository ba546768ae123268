#include "brindle/playback/BRPlayer.hpp"

#include <filesystem>

#include "brindle/testing/BRGraphTesting.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/foundation/NSPathUtilities.hpp"
#include "platform/foundation/OSLog.hpp"
#include "platform/foundation/UUID.hpp"
#include "platform/testing/AllocationCounter.hpp"

namespace {
class BRPlayerTest : public BRGraphTest {
protected:
    void TearDown() override {
        std::filesystem::remove(path_);
        BRGraphTest::TearDown();
    }
    // A stereo float file whose frame i holds i / 1000 on the left and -i / 1000 on the right.
    std::shared_ptr<AVAudioFile> file(double rate, AVAudioFrameCount frames) {
        AVAudioSettings settings{{AVFormatIDKey, std::int64_t{kAudioFormatLinearPCM}},
                                 {AVSampleRateKey, rate},
                                 {AVNumberOfChannelsKey, std::int64_t{2}},
                                 {AVLinearPCMBitDepthKey, std::int64_t{32}},
                                 {AVLinearPCMIsFloatKey, true}};
        {
            auto out = AVAudioFile::forWriting(URL::fileURLWithPath(path_), settings);
            auto b = AVAudioPCMBuffer::create(out->processingFormat(), frames);
            for (AVAudioFrameCount i = 0; i < frames; ++i) {
                b->floatChannelData()[0][i] = static_cast<float>(i) / 1000;
                b->floatChannelData()[1][i] = -static_cast<float>(i) / 1000;
            }
            b->setFrameLength(frames);
            out->write(*b);
        }
        return AVAudioFile::forReading(URL::fileURLWithPath(path_));
    }
    std::string path_ = NSTemporaryDirectory() + "player-" + UUID().uuidString() + ".wav";
};
}  // namespace

TEST_F(BRPlayerTest, PlaysTheFileFromItsStartUntilStopped) {
    auto engine = BRManager::engine();
    engine->enableManualRenderingMode(AVAudioEngineManualRenderingMode::offline, BRSettings::audioFormat(), 512);
    auto player = std::make_shared<BRPlayer>(file(44100, 300), false);
    EXPECT_FALSE(player->mixerNode());
    BRManager::connect(player->avAudioUnitOrNode(), engine->mainMixerNode(), BRSettings::audioFormat());
    engine->start();
    auto out = AVAudioPCMBuffer::create(BRSettings::audioFormat(), 512);
    auto render = [&] {
        AllocationCounter counter;
        engine->renderOffline(512, *out);
        EXPECT_EQ(counter.count(), 0u);
    };
    render();
    EXPECT_FLOAT_EQ(out->floatChannelData()[0][10], 0.0f);  // not started: silent

    for (int round = 0; round < 2; ++round) {  // a second start plays from the start again
        player->start();
        EXPECT_TRUE(player->isPlaying());
        render();
        EXPECT_FLOAT_EQ(out->floatChannelData()[0][0], 0.0f);
        EXPECT_FLOAT_EQ(out->floatChannelData()[0][299], 0.299f);
        EXPECT_FLOAT_EQ(out->floatChannelData()[1][299], -0.299f);
        EXPECT_FLOAT_EQ(out->floatChannelData()[0][300], 0.0f);
    }
    player->start();
    player->stop();
    EXPECT_FALSE(player->isPlaying());
    render();
    EXPECT_FLOAT_EQ(out->floatChannelData()[0][100], 0.0f);
    EXPECT_DOUBLE_EQ(player->duration(), 300.0 / 44100);
    player->detach();
    EXPECT_FALSE(player->audioFile());
    EXPECT_FALSE(player->playerNode()->engine());
}

TEST_F(BRPlayerTest, AnotherFormatPutsAMixerInLineAndAFailedReopenKeepsTheFile) {
    auto given = file(48000, 4);
    std::filesystem::remove(path_);  // reopening fails
    OSLogCapture capture;
    BRPlayer player(given, true);
    EXPECT_EQ(player.audioFile(), given);
    ASSERT_TRUE(player.mixerNode());
    EXPECT_EQ(player.avAudioNode(), player.mixerNode());
    auto into = BRManager::engine()->inputConnectionPoint(player.mixerNode(), 0);
    ASSERT_TRUE(into);
    EXPECT_EQ(into->node(), player.playerNode());
    EXPECT_TRUE(sameFormat(player.playerNode()->outputFormat(0), given->processingFormat()));
    auto messages = capture.messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[0].find("⚠️ Warning: This file is a different format than BRSettings. A mixer is being placed "
                               "in line."),
              std::string::npos);
    EXPECT_NE(messages[1].find("processingFormat: "), std::string::npos);
    EXPECT_NE(messages[1].find(" BRSettings.audioFormat: "), std::string::npos);
    player.detach();
}
