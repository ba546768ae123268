/*
 * Writes small audio files into a temporary directory, makes convolution nodes from them and
 * checks the reported frame count, the error and the log. Two tests also render, to tell a
 * convolved signal from a dry one. Since a response is read during creation, the results can be
 * checked without playing the node.
 */
#include "brindle/effects/reverb/BRConvolution.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "brindle/effects/testing/BREffectTesting.hpp"
#include "platform/avfoundation/AVAudioFile.hpp"
#include "platform/foundation/NSPathUtilities.hpp"
#include "platform/foundation/OSLog.hpp"
#include "platform/foundation/UUID.hpp"
#include "platform/testing/ClaimingAudioFiles.hpp"

namespace {
class BRConvolutionTest : public BREffectTest {
protected:
    void SetUp() override {
        BREffectTest::SetUp();
        // The UUID gives each test its own directory, so files with the same name in different
        // tests cannot collide.
        dir_ = NSTemporaryDirectory() + "convolution-" + UUID().uuidString();
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir_);
        BREffectTest::TearDown();
    }
    // A response of `frames` frames: an impulse on every channel at frame 0.
    URL response(const std::string& name, int channels, AVAudioFrameCount frames, double rate = 44100) {
        URL url = URL::fileURLWithPath(dir_ + "/" + name);
        AVAudioSettings settings{{AVFormatIDKey, std::int64_t{kAudioFormatLinearPCM}},
                                 {AVSampleRateKey, rate},
                                 {AVNumberOfChannelsKey, std::int64_t{channels}},
                                 {AVLinearPCMBitDepthKey, std::int64_t{32}},
                                 {AVLinearPCMIsFloatKey, true}};
        auto file = AVAudioFile::forWriting(url, settings);
        auto b = AVAudioPCMBuffer::create(file->processingFormat(), frames);
        for (int c = 0; c < channels; ++c) b->floatChannelData()[c][0] = 1.0f;
        // A new buffer has a frame length of 0; without this line the write would store no frames.
        b->setFrameLength(frames);
        file->write(*b);
        // The writer is a local and is let go on return, before the caller opens the file for
        // reading.
        return url;
    }
    // Looks for a part of a record, because records also carry a source position and often a
    // status number.
    static bool logged(const OSLogCapture& capture, const std::string& text) {
        for (const auto& m : capture.messages())
            if (m.find(text) != std::string::npos) return true;
        return false;
    }
    std::string dir_;
};
}  // namespace

TEST_F(BRConvolutionTest, ConvolvesWithAReadableResponse) {
    auto node = BRConvolution::create(source(0.5f), response("mono.wav", 1, 256), 256);
    EXPECT_FALSE(node->loadError());
    EXPECT_EQ(node->impulseResponseFrames(), 256u);
    EXPECT_TRUE(node->isStarted());
    // The effect declares no parameters, so its tree must be empty.
    EXPECT_TRUE(node->unit()->parameterTree()->allParameters().empty());
    play(node);
    auto out = render(8 * kCycle);
    // An impulse response: the input times the kernel's 0.05, after the engine's latency.
    EXPECT_NEAR(out[0].back(), 0.025f, 1e-4f);
    // A stereo file is read as one channel; one at another rate is converted over its length.
    EXPECT_EQ(BRConvolution::create(nullptr, response("stereo.wav", 2, 300))->impulseResponseFrames(), 300u);
    // One second at 22050 Hz must still last one second, hence 44100 frames at the framework's
    // rate.
    EXPECT_EQ(BRConvolution::create(nullptr, response("slow.wav", 1, 22050, 22050))->impulseResponseFrames(), 44100u);
}

TEST_F(BRConvolutionTest, AResponseItCannotReadIsReportedAndTheInputPassesDry) {
    // Must exist before the nodes are made, as the messages are logged during creation.
    OSLogCapture capture;
    auto missing = BRConvolution::create(source(0.5f), URL::fileURLWithPath(dir_ + "/none.wav"));
    EXPECT_TRUE(logged(capture, "ExtAudioFileOpenURL FAILED, Error = "));
    ASSERT_TRUE(missing->loadError());
    auto four = BRConvolution::create(nullptr, response("four.wav", 4, 64));
    EXPECT_TRUE(logged(capture, "Unsupported Format, channel count is greater than stereo"));
    EXPECT_TRUE(four->loadError());
    EXPECT_EQ(four->impulseResponseFrames(), 0u);
    // The file itself is usable here; only the partition length is at fault.
    auto odd = BRConvolution::create(nullptr, response("odd.wav", 1, 64), 100);
    EXPECT_TRUE(logged(capture, "Partition length 100 refused"));
    // The reading's records carry the line that found the fault.
    int reading = 0;
    for (const auto& m : capture.messages())
        if (m.find("(BRConvolution.cpp:readAudioFile():") != std::string::npos) {
            ++reading;
            // A line of 0 would mean that the caller's source position was lost on its way to the
            // log.
            EXPECT_EQ(m.find("(BRConvolution.cpp:readAudioFile():0)"), std::string::npos) << m;
        }
    EXPECT_GT(reading, 0);
    play(missing);
    auto out = render(2 * kCycle);
    // Compared exactly, because the dry path must not alter samples; a convolved signal would be
    // near 0.025.
    EXPECT_EQ(out[0][700], 0.5f);
}

TEST_F(BRConvolutionTest, AResponseAtARateUnder1kHzIsRefusedBeforeItIsRead) {
    // 400 frames at 1 Hz: converted to the framework's rate this once filled gigabytes and minutes.
    OSLogCapture capture;
    // 999 lies just under the limit, and the last check of this test takes 1000 itself, so the
    // boundary is covered from both sides.
    for (double rate : {1.0, 999.0}) {
        auto node = BRConvolution::create(nullptr, response("slow.wav", 1, 400, rate));
        ASSERT_TRUE(node->loadError()) << rate;
        EXPECT_EQ(node->loadError()->code(), kAudioFileUnsupportedDataFormatError);
        EXPECT_EQ(node->impulseResponseFrames(), 0u);
    }
    EXPECT_TRUE(logged(capture, "A sample rate of 999 Hz cannot be converted: the lowest is 1000 Hz."));
    // 400 × 44100 / 1000 = 17640.
    EXPECT_EQ(BRConvolution::create(nullptr, response("floor.wav", 1, 400, 1000))->impulseResponseFrames(), 17640u);
}

TEST_F(BRConvolutionTest, AResponseThatClaimsMoreFramesThanItHoldsIsRefused) {
    // Within the node's own frame limit, both once sized the response by the claim (2 GiB for
    // the first) and went on with the little that was there.
    for (std::uint64_t claimed : {std::uint64_t{1} << 29, std::uint64_t{5'000'000}}) {
        // Adds the claimed count to a failure message, which would otherwise not show which round
        // failed.
        SCOPED_TRACE(claimed);
        const std::string path = dir_ + "/claims.flac";
        // The file really holds 4800 frames; only the count it claims changes between rounds.
        WriteFLACClaimingFrames(path, 4800, claimed);
        auto node = BRConvolution::create(nullptr, URL::fileURLWithPath(path));
        // Both claims are under 2^30, so the upper length bound lets them through and the refusal
        // has to come from a later step.
        ASSERT_TRUE(node->loadError());
        EXPECT_EQ(node->impulseResponseFrames(), 0u);
    }
}
