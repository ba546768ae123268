/*
 * Exports real files in a scratch directory and checks the results by decoding them again. A
 * source is encoded first, run() drives a session through to its completion handler, and the
 * assertions then look at status, error, length and level. Output files stay until their test
 * ends, and the check on existing output depends on that. The last test covers the asset writer's
 * refusals instead, which come out of startWriting().
 */
#include "platform/avfoundation/AVAssetExportSession.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <future>
#include <thread>  // prints a thread::id when the check fails

#include "platform/audiotoolbox/ExtAudioFileDecoder.hpp"
#include "platform/avfoundation/AVAssetWriter.hpp"
#include "platform/foundation/NSPathUtilities.hpp"
#include "platform/foundation/UUID.hpp"

namespace {
class AVAssetExportSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The random name keeps overlapping test runs out of each other's files, which matters
        // because an existing output makes an export fail.
        dir_ = NSTemporaryDirectory() + "asset-" + UUID().uuidString();
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    URL at(const std::string& name) const { return URL::fileURLWithPath(dir_ + "/" + name); }

    // One second of a 441 Hz mono sine at 0.5 as AAC in an M4A.
    URL m4a() {
        AudioStreamBasicDescription aac;
        aac.mFormatID = kAudioFormatMPEG4AAC;
        aac.mSampleRate = 44100;
        aac.mChannelsPerFrame = 1;
        auto encoder = ExtAudioFileEncoder::create(at("s.m4a"), kAudioFileM4AType, aac, 96000);
        std::vector<double> x(44100);
        for (std::size_t i = 0; i < x.size(); ++i) x[i] = 0.5 * std::sin(2 * M_PI * 441 * i / 44100.0);
        encoder->write(x.data(), x.size());
        encoder->finish();
        return at("s.m4a");
    }

    std::shared_ptr<AVAssetExportSession> run(const URL& source, const std::string& preset, const URL& out,
                                              const AVFileType& type, CMTimeRange range = kCMTimeRangeAll) {
        auto session = AVAssetExportSession::create(AVAsset::assetWithURL(source), preset);
        if (!session) return nullptr;
        session->setOutputURL(out);
        session->setOutputFileType(type);
        session->setTimeRange(range);
        // get() blocks until the handler has run, and the handler runs after the final status is
        // set, so callers can read the status at once. The handler's thread must differ from this
        // one, which shows that the export did not run inside the call.
        std::promise<std::thread::id> done;
        session->exportAsynchronously([&] { done.set_value(std::this_thread::get_id()); });
        EXPECT_NE(done.get_future().get(), std::this_thread::get_id());
        return session;
    }
    std::string dir_;
};
}  // namespace

TEST_F(AVAssetExportSessionTest, AACRoundTripAndPassThroughKeepLengthAndLevel) {
    URL source = m4a();
    auto decoded = ExtAudioFileDecoder::open(source);
    EXPECT_EQ(decoded->fileFormat().mBitsPerChannel, 0u);
    EXPECT_EQ(decoded->length(), 44100);  // priming and padding are not part of the audio

    auto copy = run(source, AVAssetExportPresetPassthrough, at("copy.m4a"), AVFileTypeAppleM4A);
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->status(), AVAssetExportSessionStatus::completed) << copy->error()->description();
    auto back = ExtAudioFileDecoder::open(at("copy.m4a"));
    // Pass-through keeps whole packets, so the length may be off by up to one AAC packet, 1024
    // frames.
    EXPECT_NEAR(static_cast<double>(back->length()), 44100, 1024);
    std::vector<double> x(44100);
    const std::size_t n = back->read(x.data(), x.size());
    double sum = 0;
    // The first and last 4000 frames are left out because coding and cutting can disturb the
    // edges. A sine of amplitude 0.5 has an RMS of 0.5 / √2, about 0.354.
    for (std::size_t i = 4000; i < n - 4000; ++i) sum += x[i] * x[i];
    EXPECT_NEAR(std::sqrt(sum / static_cast<double>(n - 8000)), 0.5 / std::sqrt(2.0), 0.02);

    // Compressed data cannot pass through into PCM; the M4A preset writes M4A only.
    auto wave = run(source, AVAssetExportPresetPassthrough, at("x.wav"), AVFileTypeWAVE);
    EXPECT_EQ(wave->status(), AVAssetExportSessionStatus::failed);
    EXPECT_FALSE(std::filesystem::exists(at("x.wav").path()));
    auto aif = run(source, AVAssetExportPresetAppleM4A, at("x.aif"), AVFileTypeAIFF);
    EXPECT_EQ(aif->status(), AVAssetExportSessionStatus::failed);
    EXPECT_EQ(aif->error()->domain(), AVFoundationErrorDomain);

    // An existing output is not overwritten.
    auto again = run(source, AVAssetExportPresetAppleM4A, at("copy.m4a"), AVFileTypeAppleM4A);
    EXPECT_EQ(again->status(), AVAssetExportSessionStatus::failed);
    EXPECT_EQ(again->error()->code(), AVErrorFileAlreadyExists);

    // Nothing can be decoded at a path without a file, so the asset has no audio track and no
    // session is made. The other call fails on its preset, which is not one of the two known.
    EXPECT_FALSE(AVAssetExportSession::create(AVAsset::assetWithURL(at("none.wav")), AVAssetExportPresetAppleM4A));
    EXPECT_FALSE(AVAssetExportSession::create(AVAsset::assetWithURL(source), "AVAssetExportPresetHighestQuality"));
}

// A frame range exported to M4A holds every frame of the range, no more: the encoder's priming
// and its last, partly filled packet are not counted, whatever the range's length and place.
TEST_F(AVAssetExportSessionTest, AFrameRangeExportedToM4AKeepsEveryFrame) {
    // The encoder takes both rates as they are, so no rate conversion comes in and the frame
    // counts must match exactly.
    for (const int rate : {44100, 48000}) {
        SCOPED_TRACE(rate);
        AudioStreamBasicDescription pcm;
        pcm.mFormatID = kAudioFormatLinearPCM;
        pcm.mFormatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked;
        pcm.mSampleRate = rate;
        pcm.mChannelsPerFrame = 2;
        pcm.mBitsPerChannel = 16;
        pcm.mBytesPerFrame = pcm.mBytesPerPacket = 4;
        pcm.mFramesPerPacket = 1;
        const URL source = at("s" + std::to_string(rate) + ".wav");
        auto wav = ExtAudioFileEncoder::create(source, kAudioFileWAVEType, pcm);
        std::vector<double> x(2 * static_cast<std::size_t>(rate));
        // The samples are interleaved, so i / 2 is the frame number and both channels get the same
        // value; write() below counts frames, half the number of values in x.
        for (std::size_t i = 0; i < x.size(); ++i) x[i] = 0.5 * std::sin(2 * M_PI * 441 * static_cast<double>(i / 2) / rate);
        wav->write(x.data(), static_cast<std::size_t>(rate));
        wav->finish();
        // With 1024 frames to an AAC packet, the ranges cover just under four packets, exactly one
        // from the start, one shifted by a frame, a single frame, and stretches that run up to the
        // file's end.
        const std::pair<std::int64_t, std::int64_t> ranges[] = {{1000, 5000}, {0, rate},       {0, 1024},  {1, 1025},
                                                                {3000, 3001}, {20000, rate}, {rate - 100, rate}};
        int n = 0;
        for (auto [start, end] : ranges) {
            SCOPED_TRACE(std::to_string(start) + " … " + std::to_string(end));
            const URL out = at("r" + std::to_string(rate) + "-" + std::to_string(n++) + ".m4a");
            // Times on a scale equal to the rate name frames exactly, and the session's rounding
            // brings them back: 1000 / 44100 s × 44100 is frame 1000.
            auto session = run(source, AVAssetExportPresetAppleM4A, out, AVFileTypeAppleM4A,
                               CMTimeRangeFromTimeToTime(CMTimeMake(start, rate), CMTimeMake(end, rate)));
            ASSERT_EQ(session->status(), AVAssetExportSessionStatus::completed);
            EXPECT_EQ(ExtAudioFileDecoder::open(out)->length(), end - start);
        }
    }
}

TEST_F(AVAssetExportSessionTest, WriterRefusesSettingsItCannotWriteAndExistingFiles) {
    // The cases are AAC in a WAVE file, PCM in an M4A file, and AAC at 37800 Hz, which is not one
    // of the codec's standard rates.
    const std::pair<AVFileType, AVAudioSettings> cases[] = {
        {AVFileTypeWAVE, {{AVFormatIDKey, std::int64_t{kAudioFormatMPEG4AAC}}, {AVSampleRateKey, 44100.0},
                          {AVNumberOfChannelsKey, std::int64_t{2}}}},
        {AVFileTypeAppleM4A, {{AVFormatIDKey, std::int64_t{kAudioFormatLinearPCM}}, {AVSampleRateKey, 44100.0},
                              {AVNumberOfChannelsKey, std::int64_t{2}}, {AVLinearPCMBitDepthKey, std::int64_t{16}}}},
        {AVFileTypeAppleM4A, {{AVFormatIDKey, std::int64_t{kAudioFormatMPEG4AAC}}, {AVSampleRateKey, 37800.0},
                              {AVNumberOfChannelsKey, std::int64_t{2}}}},
    };
    int i = 0;
    for (const auto& [type, settings] : cases) {
        auto writer = AVAssetWriter::create(at("w" + std::to_string(i++)), type);
        writer->addInput(AVAssetWriterInput::create(AVMediaTypeAudio, settings));
        EXPECT_FALSE(writer->startWriting());
        EXPECT_EQ(writer->status(), AVAssetWriterStatus::failed);
        EXPECT_EQ(writer->error()->code(), AVErrorEncoderNotFound);
    }
    // A directory occupies the path here. The settings are the 16-bit PCM ones, which suit a WAVE
    // file, so the refusal comes from the path alone.
    std::filesystem::create_directories(dir_ + "/taken");
    auto writer = AVAssetWriter::create(at("taken"), AVFileTypeWAVE);
    writer->addInput(AVAssetWriterInput::create(AVMediaTypeAudio, cases[1].second));
    EXPECT_FALSE(writer->startWriting());
    EXPECT_EQ(writer->error()->code(), AVErrorFileAlreadyExists);
}
