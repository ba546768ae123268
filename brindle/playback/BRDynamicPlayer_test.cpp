#include "brindle/playback/BRDynamicPlayer.hpp"

#include <filesystem>

#include "brindle/testing/BRGraphTesting.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/foundation/NSPathUtilities.hpp"
#include "platform/foundation/OSLog.hpp"
#include "platform/foundation/UUID.hpp"

namespace {
class BRDynamicPlayerTest : public BRGraphTest {
protected:
    void TearDown() override {
        std::filesystem::remove(path_);
        BRGraphTest::TearDown();
    }
    std::shared_ptr<AVAudioFile> file() {
        AVAudioSettings settings{{AVFormatIDKey, std::int64_t{kAudioFormatLinearPCM}},
                                 {AVSampleRateKey, 44100.0},
                                 {AVNumberOfChannelsKey, std::int64_t{2}},
                                 {AVLinearPCMBitDepthKey, std::int64_t{32}},
                                 {AVLinearPCMIsFloatKey, true}};
        {
            auto out = AVAudioFile::forWriting(URL::fileURLWithPath(path_), settings);
            auto b = AVAudioPCMBuffer::create(out->processingFormat(), 4410);
            b->setFrameLength(4410);
            out->write(*b);
        }
        return AVAudioFile::forReading(URL::fileURLWithPath(path_));
    }
    static bool logged(const OSLogCapture& capture, const std::string& text) {
        for (const auto& m : capture.messages())
            if (m.find(text) != std::string::npos) return true;
        return false;
    }
    std::string path_ = NSTemporaryDirectory() + "dynamic-" + UUID().uuidString() + ".wav";
};
}  // namespace

TEST_F(BRDynamicPlayerTest, TheTimePitchNodeComesAndGoesWithNeutralValues) {
    std::shared_ptr<BRDynamicPlayer> player;
    {
        OSLogCapture capture;
        player = BRDynamicPlayer::create(file());
        EXPECT_TRUE(logged(capture, "👉 Player → Fader using <AVAudioFormat"));
    }
    EXPECT_DOUBLE_EQ(player->rate(), 1.0);
    EXPECT_DOUBLE_EQ(player->pitch(), 0.0);
    EXPECT_FALSE(player->timePitchNode());
    {
        OSLogCapture capture;
        player->setRate(2);
        EXPECT_TRUE(logged(capture, "👉 Creating BRTimePitch"));
        EXPECT_TRUE(logged(capture, "👉 Player → Time Pitch → Fader using"));
    }
    ASSERT_TRUE(player->timePitchNode());
    EXPECT_TRUE(player->timePitchNode()->isStarted());
    auto into = BRManager::engine()->inputConnectionPoint(player->faderNode()->avAudioUnit(), 0);
    ASSERT_TRUE(into);
    EXPECT_EQ(into->node(), player->timePitchNode()->avAudioUnitOrNode());
    player->setRate(40);
    EXPECT_DOUBLE_EQ(player->rate(), 32);

    player->play();
    player->stop();
    EXPECT_FALSE(player->timePitchNode()->isStarted());
    player->play();
    EXPECT_TRUE(player->timePitchNode()->isStarted());
    player->setRate(1);  // removed also while playing; the play restarts
    EXPECT_FALSE(player->timePitchNode());
    EXPECT_TRUE(player->isPlaying());

    player->setPitch(300);
    ASSERT_TRUE(player->timePitchNode());
    EXPECT_DOUBLE_EQ(player->pitch(), 300);
    EXPECT_DOUBLE_EQ(player->rate(), 1);
    player->setPitch(0);  // stays while playing
    ASSERT_TRUE(player->timePitchNode());
    player->stop();
    player->setPitch(1);
    player->setPitch(0);  // goes once stopped
    EXPECT_FALSE(player->timePitchNode());
    player->detach();
}
