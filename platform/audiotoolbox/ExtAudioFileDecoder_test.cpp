#include "platform/audiotoolbox/ExtAudioFileDecoder.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/avfoundation/AVAudioFile.hpp"
#include "platform/foundation/NSError.hpp"
#include "platform/foundation/NSPathUtilities.hpp"
#include "platform/foundation/OSLog.hpp"
#include "platform/foundation/UUID.hpp"
#include "platform/testing/MPEGFrames.hpp"

namespace {
class ExtAudioFileDecoderTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = NSTemporaryDirectory() + "decoder-" + UUID().uuidString();
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    URL save(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
        return URL::fileURLWithPath(dir_ + "/" + name);
    }
    std::string dir_;
};

std::vector<double> decodeAll(ExtAudioFileDecoder& decoder) {
    std::vector<double> all, chunk(4096 * std::size_t{decoder.channelCount()});
    while (std::size_t got = decoder.read(chunk.data(), 4096))
        all.insert(all.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got * decoder.channelCount()));
    return all;
}
}  // namespace

TEST_F(ExtAudioFileDecoderTest, AStreamThatChangesChannelsOrRateMidWayIsDecodedWhole) {
    // One second of stereo at 44.1 kHz, then one second of something else: what a damaged or
    // carelessly joined MPEG stream holds. The second part comes out in the first's channels
    // and at its rate, still a 441 Hz tone at the same level.
    const struct {
        int channels;
        int rate;
    } seconds[] = {{1, 44100}, {2, 22050}, {1, 24000}};
    for (const auto& then : seconds) {
        SCOPED_TRACE(std::to_string(then.channels) + " channels at " + std::to_string(then.rate));
        const std::string stream =
            MPEGLayer2Frames(2, 44100, 44100) + MPEGLayer2Frames(then.channels, then.rate, std::size_t(then.rate));
        const URL url = save("joined.mp2", stream);
        auto decoder = ExtAudioFileDecoder::openWithCodecs(url);
        ASSERT_EQ(decoder->channelCount(), 2u);
        // Which part sets the rate is the demuxer's choice; the other part is converted to it.
        const double rate = decoder->sampleRate();
        ASSERT_TRUE(rate == 44100 || rate == then.rate) << rate;
        const std::vector<double> all = decodeAll(*decoder);
        const std::size_t frames = all.size() / 2;
        EXPECT_NEAR(static_cast<double>(frames), 2 * rate, 3 * 1152);

        // Half a second of each part, in both channels.
        for (double start : {0.25, 1.25}) {
            for (int c = 0; c < 2; ++c) {
                double sum = 0;
                int crossings = 0;
                const auto from = static_cast<std::size_t>(start * rate), to = from + static_cast<std::size_t>(rate / 2);
                for (std::size_t i = from; i < to; ++i) {
                    sum += all[2 * i + c] * all[2 * i + c];
                    if ((all[2 * (i - 1) + c] < 0) != (all[2 * i + c] < 0)) ++crossings;
                }
                EXPECT_NEAR(std::sqrt(sum / static_cast<double>(to - from)), 0.25 / std::sqrt(2.0), 0.03) << start << c;
                EXPECT_NEAR(crossings, 441, 4) << start << c;
            }
        }

        // The platform audio file reads it whole too, as long as it says it is.
        auto file = AVAudioFile::forReading(url);
        EXPECT_EQ(file->processingFormat()->channelCount(), 2u);
        EXPECT_EQ(static_cast<std::size_t>(file->length()), frames);
        auto buffer = AVAudioPCMBuffer::create(file->processingFormat(), static_cast<AVAudioFrameCount>(file->length()));
        file->read(*buffer);
        EXPECT_EQ(buffer->frameLength(), file->length());
    }
}

TEST_F(ExtAudioFileDecoderTest, ADamagedStreamPrintsNothingAndLeavesItsNotesInTheQuietLog) {
    std::string stream = MPEGLayer2Frames(2, 44100, 44100) + MPEGLayer2Frames(1, 44100, 44100);
    for (std::size_t i = 1500; i < stream.size(); i += 397) stream[i] = static_cast<char>(stream[i] ^ 0x5a);
    const URL url = save("damaged.mp2", stream);
    auto readEverything = [&] {
        try {
            auto file = AVAudioFile::forReading(url);
            auto buffer = AVAudioPCMBuffer::create(file->processingFormat(), 4096);
            do file->read(*buffer);
            while (buffer->frameLength() > 0);
        } catch (const NSError&) {
            // damage may end the read; it must not end the program or talk on stderr
        }
    };
    testing::internal::CaptureStderr();
    readEverything();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    OSLogCapture log(true);
    readEverything();
    bool noted = false;
    for (const auto& record : log.records())
        noted |= record.subsystem == "io.brindle.platform" && record.type == OSLogType::debug;
    EXPECT_TRUE(noted);
}

TEST_F(ExtAudioFileDecoderTest, TheCodecsReadRegularFilesOnly) {
    ASSERT_EQ(mkfifo((dir_ + "/pipe.m4a").c_str(), 0600), 0);  // without a writer, opening it would block
    const struct {
        std::string path;
        std::string says;
    } cases[] = {{dir_ + "/pipe.m4a", "FIFO"}, {dir_, "folder"}, {"/dev/zero", "device"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            ExtAudioFileDecoder::openWithCodecs(URL::fileURLWithPath(c.path));
            ADD_FAILURE() << "opened";
        } catch (const NSError& e) {
            EXPECT_EQ(e.code(), kAudioFileInvalidFileError);
            EXPECT_NE(e.localizedFailureReason().value_or("").find(c.says), std::string::npos);
        }
    }
}
