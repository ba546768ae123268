/*
 * Exercises AVAudioFile against real files in a temporary folder of each test's own, since most of
 * what matters here is what ends up on disk. Sources come from the writer under test, from
 * libsndfile or the AAC encoder directly, from hand-built headers, or from helpers whose headers
 * claim a chosen number of frames. A second object then reads the file back, and the samples,
 * length, position or error code are compared. A writer is normally released or closed before its
 * file is read, usually by leaving an inner block; the test of a live file leaves it open on
 * purpose. The descriptor and byte counts rely on Linux's /proc.
 */
#include "platform/avfoundation/AVAudioFile.hpp"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/audiotoolbox/ExtAudioFileEncoder.hpp"
#include "platform/foundation/NSError.hpp"
#include "platform/foundation/NSPathUtilities.hpp"
#include "platform/foundation/UUID.hpp"
#include "platform/testing/ClaimingAudioFiles.hpp"

namespace {
class AVAudioFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fresh UUID keeps tests that run at the same time, or remains of an aborted run, out
        // of each other's folders.
        dir_ = NSTemporaryDirectory() + "avfile-" + UUID().uuidString();
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    URL at(const std::string& name) const { return URL::fileURLWithPath(dir_ + "/" + name); }

    // The capacity comes from `left` alone, so `right` must not be longer, or the second copy
    // would run past its channel.
    static std::shared_ptr<AVAudioPCMBuffer> stereo(double rate, std::initializer_list<float> left,
                                                    std::initializer_list<float> right) {
        auto b = AVAudioPCMBuffer::create(AVAudioFormat::standard(rate, 2), static_cast<AVAudioFrameCount>(left.size()));
        std::copy(left.begin(), left.end(), b->floatChannelData()[0]);
        std::copy(right.begin(), right.end(), b->floatChannelData()[1]);
        // `write` takes only the buffer's frame length, so the copied samples count for nothing
        // until it is set.
        b->setFrameLength(b->frameCapacity());
        return b;
    }
    // Nothing is checked here, so a test can also ask for settings that must be refused, such as
    // 12 bits or 0 channels.
    static AVAudioSettings pcm(double rate, int channels, int bits, bool isFloat, bool bigEndian = false) {
        return {{AVFormatIDKey, std::int64_t{kAudioFormatLinearPCM}},
                {AVSampleRateKey, rate},
                {AVNumberOfChannelsKey, std::int64_t{channels}},
                {AVLinearPCMBitDepthKey, std::int64_t{bits}},
                {AVLinearPCMIsFloatKey, isFloat},
                {AVLinearPCMIsBigEndianKey, bigEndian},
                {AVLinearPCMIsNonInterleaved, false}};
    }
    // A file written straight through the library, for the encodings this layer only reads.
    void writeWithLibrary(const URL& url, int format, int rate, const std::vector<float>& mono) {
        // ASSERT_TRUE returns from the function it stands in, which is why this helper returns
        // void and not the file or its length.
        SF_INFO info{};
        info.samplerate = rate;
        info.channels = 1;
        info.format = format;
        // When the open fails there is no handle to ask, so the reason is fetched with a null one.
        SNDFILE* f = sf_open(url.path().c_str(), SFM_WRITE, &info);
        ASSERT_TRUE(f) << sf_strerror(nullptr);
        sf_writef_float(f, mono.data(), static_cast<sf_count_t>(mono.size()));
        // Closing flushes the encoder and completes the header; only then may the file be opened
        // for reading.
        sf_close(f);
    }

    std::string dir_;
};

// Runs `f` and returns the code of the NSError it throws, checking the domain on the way. When
// nothing is thrown it records a failure and returns 0, so a caller expecting "not 0" fails as
// well. An exception of another type passes through and fails the test.
std::int64_t errorCode(const std::function<void()>& f) {
    try {
        f();
    } catch (const NSError& e) {
        EXPECT_EQ(e.domain(), NSOSStatusErrorDomain);
        return e.code();
    }
    ADD_FAILURE() << "no error";
    return 0;
}
}  // namespace

TEST_F(AVAudioFileTest, WrittenFilesReadBackInEveryContainerAndDepth) {
    struct Case {
        const char* name;
        int bits;
        bool isFloat, bigEndian;
        float tolerance;
    };
    // The tolerance is one step of the integer depth: 1/32768 for 16 bits and 1/128 for 8. A
    // 24-bit step is about 1.2e-7, well inside 1e-6. Float files get 0, which makes EXPECT_NEAR
    // demand the exact value.
    const Case cases[] = {
        {"a.wav", 16, false, false, 1.0f / 32768},  {"b.wav", 24, false, false, 1e-6f},
        {"c.wav", 32, true, false, 0},              {"d.aif", 16, false, true, 1.0f / 32768},
        {"e.aifc", 32, true, true, 0},              {"f.caf", 32, true, false, 0},
        {"g.caf", 16, false, true, 1.0f / 32768},   {"h.wav", 8, false, false, 1.0f / 128},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // -1.0 is the lowest integer value exactly, while +1.0 is left out because integer data
        // cannot hold it: the largest 16-bit value is 32767/32768.
        auto source = stereo(48000, {0.5f, -0.25f, 0.0f}, {-1.0f, 0.125f, 0.75f});
        {
            auto w = AVAudioFile::forWriting(at(c.name), pcm(48000, 2, c.bits, c.isFloat, c.bigEndian));
            EXPECT_TRUE(w->processingFormat()->isStandard());
            w->write(*source);
            EXPECT_EQ(w->length(), 3);
        }
        auto r = AVAudioFile::forReading(at(c.name));
        EXPECT_EQ(r->length(), 3);
        const auto& ff = *r->fileFormat();
        EXPECT_EQ(ff.sampleRate(), 48000);
        EXPECT_EQ(ff.channelCount(), 2u);
        EXPECT_TRUE(ff.isInterleaved());
        EXPECT_EQ(ff.streamDescription().mBitsPerChannel, static_cast<std::uint32_t>(c.bits));
        EXPECT_EQ((ff.streamDescription().mFormatFlags & kAudioFormatFlagIsFloat) != 0, c.isFloat);
        EXPECT_EQ((ff.streamDescription().mFormatFlags & kAudioFormatFlagIsBigEndian) != 0, c.bigEndian);
        EXPECT_TRUE(r->processingFormat()->isStandard());
        EXPECT_EQ(r->processingFormat()->sampleRate(), 48000);
        // The buffer is larger than the file: a read that stops at the file's length returns 3
        // frames and is no error.
        auto back = AVAudioPCMBuffer::create(r->processingFormat(), 10);
        r->read(*back);
        ASSERT_EQ(back->frameLength(), 3u);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(back->floatChannelData()[ch][i], source->floatChannelData()[ch][i], c.tolerance);
    }
}

TEST_F(AVAudioFileTest, ReadingInOtherProcessingFormatsWithCountAndPosition) {
    {
        auto w = AVAudioFile::forWriting(at("x.caf"), pcm(44100, 2, 16, false));
        // Each channel has its own values, so swapped channels or a wrong frame offset would show.
        w->write(*stereo(44100, {0.5f, -0.5f, 0.25f, 1.0f}, {0.0f, 0.25f, -1.0f, 0.5f}));
    }
    auto r = AVAudioFile::forReading(at("x.caf"), AVAudioCommonFormat::pcmFormatInt16, true);
    EXPECT_EQ(r->processingFormat()->commonFormat(), AVAudioCommonFormat::pcmFormatInt16);
    auto b = AVAudioPCMBuffer::create(r->processingFormat(), 4);
    r->read(*b, 2);
    ASSERT_EQ(b->frameLength(), 2u);
    // Interleaved data has a single pointer with left and right alternating: 0.5 * 32768 = 16384,
    // then the right channel's 0, then frame 1 with -16384 and 0.25 * 32768 = 8192.
    const std::int16_t* s = b->int16ChannelData()[0];
    EXPECT_EQ(s[0], 16384);
    EXPECT_EQ(s[1], 0);
    EXPECT_EQ(s[2], -16384);
    EXPECT_EQ(s[3], 8192);
    EXPECT_EQ(r->framePosition(), 2);
    // Asks for the full capacity of 4, but only frames 2 and 3 are left. They are stored from the
    // buffer's start, so index 0 is now the left sample of frame 2, 0.25.
    r->read(*b);
    EXPECT_EQ(b->frameLength(), 2u);
    EXPECT_EQ(b->int16ChannelData()[0][0], 8192);
    r->read(*b);
    EXPECT_EQ(b->frameLength(), 0u);  // the end
    // Having reached the end does not stick: after seeking back to frame 3 the last frame can be
    // read again.
    r->setFramePosition(3);
    r->read(*b);
    EXPECT_EQ(b->frameLength(), 1u);

    auto d = AVAudioFile::forReading(at("x.caf"), AVAudioCommonFormat::pcmFormatFloat64, false);
    auto db = AVAudioPCMBuffer::create(d->processingFormat(), 4);
    d->read(*db);
    // Deinterleaved data has one entry in the buffer list per channel, so entry 1 is the right
    // channel. Its -1.0 was stored as -32768 and comes back exactly.
    auto* right = static_cast<double*>(db->audioBufferList()->mBuffers[1].mData);
    EXPECT_DOUBLE_EQ(right[2], -1.0);
}

TEST_F(AVAudioFileTest, WritingConvertsFromInterleavedIntegerProcessingAndClipsIntoIntegers) {
    {
        auto w = AVAudioFile::forWriting(at("i.wav"), pcm(22050, 1, 16, false), AVAudioCommonFormat::pcmFormatInt32, true);
        auto b = AVAudioPCMBuffer::create(w->processingFormat(), 2);
        // Full scale for 32-bit integers is 2^31, so 2^30 stands for 0.5 and -(2^29) for -0.25.
        // Both survive the 16-bit file exactly.
        b->int32ChannelData()[0][0] = 1 << 30;
        b->int32ChannelData()[0][1] = -(1 << 29);
        b->setFrameLength(2);
        w->write(*b);
        auto f = AVAudioFile::forWriting(at("clip.wav"), pcm(22050, 1, 16, false));
        auto big = AVAudioPCMBuffer::create(f->processingFormat(), 2);
        // Both samples lie outside -1..1. They must end at the limits, 32767/32768 (within 1e-4 of
        // 1) and -1.0; wrapping round would change their value and could flip their sign.
        big->floatChannelData()[0][0] = 1.5f;
        big->floatChannelData()[0][1] = -3.0f;
        big->setFrameLength(2);
        f->write(*big);
    }
    auto r = AVAudioFile::forReading(at("i.wav"));
    auto b = AVAudioPCMBuffer::create(r->processingFormat(), 2);
    r->read(*b);
    EXPECT_FLOAT_EQ(b->floatChannelData()[0][0], 0.5f);
    EXPECT_FLOAT_EQ(b->floatChannelData()[0][1], -0.25f);
    auto c = AVAudioFile::forReading(at("clip.wav"));
    // The buffer made for the first file fits here too, as both files are 22050 Hz mono in the
    // default processing format.
    c->read(*b);
    EXPECT_NEAR(b->floatChannelData()[0][0], 1.0f, 1e-4);
    EXPECT_FLOAT_EQ(b->floatChannelData()[0][1], -1.0f);
}

TEST_F(AVAudioFileTest, AWritingFileCanBeReadWhileOpen) {
    auto w = AVAudioFile::forWriting(at("live.caf"), pcm(44100, 2, 32, true));
    w->write(*stereo(44100, {0.1f, 0.2f}, {0.3f, 0.4f}));
    w->write(*stereo(44100, {0.5f}, {0.6f}));
    // `w` is still open here, so the 2 + 1 frames can only be found if the header on disk was
    // brought up to date after the writes.
    auto r = AVAudioFile::forReading(at("live.caf"));
    EXPECT_EQ(r->length(), 3);
    EXPECT_EQ(w->framePosition(), 3);
}

TEST_F(AVAudioFileTest, CompressedFilesAreRead) {
    // At 0.05 radians a frame one cycle takes about 126 frames, so the 4800 frames hold some 38
    // cycles and their peak comes very close to 0.5.
    std::vector<float> tone(4800);
    for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * static_cast<float>(std::sin(i * 0.05));
    struct Case {
        const char* name;
        int format;
        AudioFormatID id;
        float tolerance;
    };
    // FLAC is lossless, so only the 16-bit rounding of about 3e-5 has to fit its tolerance; the
    // lossy coders change the wave itself and get far more room.
    const Case cases[] = {
        {"t.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, kAudioFormatFLAC, 1e-4f},
        {"t.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, kAudioFormatVorbis, 0.1f},
        {"t.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, kAudioFormatMPEGLayer3, 0.2f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeWithLibrary(at(c.name), c.format, 48000, tone);
        auto r = AVAudioFile::forReading(at(c.name));
        EXPECT_EQ(r->fileFormat()->streamDescription().mFormatID, c.id);
        EXPECT_EQ(r->fileFormat()->commonFormat(), AVAudioCommonFormat::otherFormat);
        EXPECT_EQ(r->processingFormat()->sampleRate(), 48000);
        EXPECT_TRUE(r->processingFormat()->isStandard());
        // Lossy coders may pad the stream; the music must all be there.
        EXPECT_GE(r->length(), 4800);
        EXPECT_LT(r->length(), 4800 + 4096);
        // Sized by the reported length, so a single read must deliver everything the file
        // promised.
        auto b = AVAudioPCMBuffer::create(r->processingFormat(), static_cast<AVAudioFrameCount>(r->length()));
        r->read(*b);
        EXPECT_EQ(b->frameLength(), r->length());
        float peak = 0;
        for (AVAudioFrameCount i = 0; i < b->frameLength(); ++i) peak = std::max(peak, std::fabs(b->floatChannelData()[0][i]));
        EXPECT_NEAR(peak, 0.5f, c.tolerance);
    }
}

TEST_F(AVAudioFileTest, AACInM4AIsDecodedWhereTheLibraryRefusesIt) {
    // Half a second of a 441 Hz sine at 0.5, left and right in opposite phase.
    constexpr std::size_t frames = 22050;
    AudioStreamBasicDescription aac;
    aac.mFormatID = kAudioFormatMPEG4AAC;
    aac.mSampleRate = 44100;
    aac.mChannelsPerFrame = 2;
    // The encoder is driven directly, so that this test of reading does not depend on
    // AVAudioFile's own writing.
    auto encoder = ExtAudioFileEncoder::create(at("s.m4a"), kAudioFileM4AType, aac, 128000);
    std::vector<double> x;
    for (std::size_t i = 0; i < frames; ++i) {
        const double v = 0.5 * std::sin(2 * M_PI * 441 * static_cast<double>(i) / 44100.0);
        // Samples are interleaved while `frames` counts pairs: 22050 frames are 44100 doubles.
        x.insert(x.end(), {v, -v});
    }
    encoder->write(x.data(), frames);
    // The file must be completed before it can be opened for reading.
    encoder->finish();

    auto r = AVAudioFile::forReading(at("s.m4a"));
    const auto& d = r->fileFormat()->streamDescription();
    EXPECT_EQ(d.mFormatID, kAudioFormatMPEG4AAC);
    EXPECT_EQ(d.mSampleRate, 44100);
    EXPECT_EQ(d.mChannelsPerFrame, 2u);
    EXPECT_EQ(r->fileFormat()->commonFormat(), AVAudioCommonFormat::otherFormat);
    EXPECT_TRUE(r->processingFormat()->isStandard());
    EXPECT_EQ(r->processingFormat()->sampleRate(), 44100);
    EXPECT_EQ(r->processingFormat()->channelCount(), 2u);
    // Priming (1024 frames) and padding are not audio: the length is the music's.
    EXPECT_NEAR(static_cast<double>(r->length()), frames, 64);

    // The 100 spare frames would reveal a decoder that hands out padding beyond the reported
    // length.
    auto all = AVAudioPCMBuffer::create(r->processingFormat(), static_cast<AVAudioFrameCount>(r->length()) + 100);
    r->read(*all);
    ASSERT_EQ(all->frameLength(), r->length());
    EXPECT_EQ(r->framePosition(), r->length());
    const float* left = all->floatChannelData()[0];
    const float* right = all->floatChannelData()[1];
    double sum = 0, opposite = 0;
    int crossings = 0;
    // Measures 18000 frames from the middle, away from the start and end of the sound, where the
    // coder follows the wave less closely.
    for (std::size_t i = 2000; i < 20000; ++i) {
        sum += double{left[i]} * left[i];
        // Opposite phase makes left + right nearly 0 in every frame; mixed-up or shifted channels
        // would leave a large sum.
        opposite = std::max(opposite, std::fabs(double{left[i]} + right[i]));
        if ((left[i - 1] < 0) != (left[i] < 0)) ++crossings;
    }
    EXPECT_NEAR(std::sqrt(sum / 18000), 0.5 / std::sqrt(2.0), 0.02);
    EXPECT_LT(opposite, 0.05);
    // A sine crosses zero twice a cycle: 18000 frames at 100 frames a cycle are 180 cycles, so 360
    // crossings.
    EXPECT_NEAR(crossings, 2 * 441 * 18000 / 44100, 2);  // 441 Hz

    // Seeking back and forth lands on the same decoded samples as the straight read.
    auto part = AVAudioPCMBuffer::create(r->processingFormat(), 64);
    // Seeks forward, back and forward again. AAC frames overlap, so a decoder started cold at the
    // target would give other samples there; comparing for exact equality rules that out.
    for (AVAudioFramePosition at : {10000, 300, 15000}) {
        r->setFramePosition(at);
        EXPECT_EQ(r->framePosition(), at);
        r->read(*part);
        ASSERT_EQ(part->frameLength(), 64u);
        EXPECT_EQ(r->framePosition(), at + 64);
        for (int i = 0; i < 64; ++i) EXPECT_EQ(part->floatChannelData()[1][i], right[at + i]) << at;
    }
    // A position past the end is clamped to the length, and the read there returns 0 frames
    // without an error.
    r->setFramePosition(r->length() + 5000);
    EXPECT_EQ(r->framePosition(), r->length());
    r->read(*part);
    EXPECT_EQ(part->frameLength(), 0u);

    // Other processing formats come from the same samples.
    auto ints = AVAudioFile::forReading(at("s.m4a"), AVAudioCommonFormat::pcmFormatInt16, true);
    auto b = AVAudioPCMBuffer::create(ints->processingFormat(), 4000);
    ints->read(*b);
    ASSERT_EQ(b->frameLength(), 4000u);
    const std::int16_t* pairs = b->int16ChannelData()[0];
    // Compares frames well inside the 4000 read, allowing one 16-bit step for the conversion to
    // integers.
    for (int i = 3000; i < 3010; ++i) {
        EXPECT_NEAR(pairs[2 * i] / 32768.0, left[i], 1.0 / 32768);
        EXPECT_NEAR(pairs[2 * i + 1] / 32768.0, right[i], 1.0 / 32768);
    }
}

TEST_F(AVAudioFileTest, AACIsWrittenToM4AAndMP4AndCompletedOnClose) {
    const AVAudioSettings aac{{AVFormatIDKey, std::int64_t{kAudioFormatMPEG4AAC}},
                              {AVSampleRateKey, 44100.0},
                              {AVNumberOfChannelsKey, std::int64_t{2}}};
    auto sine = AVAudioPCMBuffer::create(AVAudioFormat::standard(44100, 2), 22050);
    for (AVAudioFrameCount i = 0; i < 22050; ++i)
        for (int c = 0; c < 2; ++c) sine->floatChannelData()[c][i] = 0.5f * float(std::sin(2 * M_PI * 441 * i / 44100.0));
    sine->setFrameLength(22050);
    // The capital extension checks that the container is chosen without regard to case.
    for (const char* name : {"w.M4A", "w.mp4"}) {
        SCOPED_TRACE(name);
        auto w = AVAudioFile::forWriting(at(name), aac);
        EXPECT_EQ(w->fileFormat()->streamDescription().mFormatID, kAudioFormatMPEG4AAC);
        w->write(*sine);
        w->write(*sine);
        // The length counts the frames handed in, 2 * 22050, even before the file is completed.
        EXPECT_EQ(w->length(), 44100);
        // An MP4 container is readable only once completed, so unlike the PCM files this one is
        // closed before it is opened again. The object lives on, and a later write must be
        // refused.
        w->close();
        EXPECT_EQ(errorCode([&] { w->write(*sine); }), kAudioFileNotOpenError);
        auto r = AVAudioFile::forReading(at(name));
        EXPECT_EQ(r->fileFormat()->streamDescription().mFormatID, kAudioFormatMPEG4AAC);
        EXPECT_NEAR(static_cast<double>(r->length()), 44100, 64);
    }
    // The extension selects the container, and these containers take AAC only; linear PCM is
    // refused for its format, not its file type.
    EXPECT_EQ(errorCode([&] { AVAudioFile::forWriting(at("p.m4a"), pcm(44100, 2, 16, false)); }),
              kAudioFileUnsupportedDataFormatError);
}

TEST_F(AVAudioFileTest, FailuresAreErrorsNotCrashes) {
    std::ofstream(dir_ + "/junk.wav") << "RIFF\x10\0\0\0WAVEfmt garbage that is no header";
    std::ofstream(dir_ + "/empty.caf");
    std::ofstream(dir_ + "/junk.m4a") << "ftypM4A  but nothing that follows is a movie";
    {
        auto w = AVAudioFile::forWriting(at("ok.wav"), pcm(44100, 2, 16, false));
        w->write(*stereo(44100, {0.1f, 0.2f, 0.3f}, {0.1f, 0.2f, 0.3f}));
    }
    // A truncated copy keeps its header and loses its data.
    std::filesystem::copy_file(dir_ + "/ok.wav", dir_ + "/cut.wav");
    std::filesystem::resize_file(dir_ + "/cut.wav", 30);

    EXPECT_EQ(errorCode([&] { AVAudioFile::forReading(at("missing.wav")); }), kAudioFileFileNotFoundError);
    // For damaged files only the failure itself is required; the exact code is left open.
    EXPECT_NE(errorCode([&] { AVAudioFile::forReading(at("junk.wav")); }), 0);
    EXPECT_NE(errorCode([&] { AVAudioFile::forReading(at("empty.caf")); }), 0);
    EXPECT_NE(errorCode([&] { AVAudioFile::forReading(at("cut.wav")); }), 0);
    // Neither the library nor the codecs take it: the library's own verdict stands.
    EXPECT_EQ(errorCode([&] { AVAudioFile::forReading(at("junk.m4a")); }), kAudioFileUnsupportedFileTypeError);
    EXPECT_EQ(errorCode([&] { AVAudioFile::forReading(URL::fileURLWithPath(dir_)); }), kAudioFileInvalidFileError);

    EXPECT_EQ(errorCode([&] { AVAudioFile::forWriting(at("x.flac"), pcm(44100, 2, 16, false)); }),
              kAudioFileUnsupportedFileTypeError);
    EXPECT_EQ(errorCode([&] { AVAudioFile::forWriting(at("x.wav"), pcm(44100, 2, 12, false)); }),
              kAudioFileUnsupportedDataFormatError);
    EXPECT_EQ(errorCode([&] { AVAudioFile::forWriting(at("x.wav"), pcm(44100, 0, 16, false)); }),
              kAudioFileUnsupportedDataFormatError);
    // Starts from valid PCM settings and changes just the format id, so the refusal can only come
    // from AAC in a CAF file.
    auto aac = pcm(44100, 2, 16, false);
    aac[AVFormatIDKey] = std::int64_t{kAudioFormatMPEG4AAC};
    EXPECT_EQ(errorCode([&] { AVAudioFile::forWriting(at("x.caf"), aac); }), kAudioFileUnsupportedDataFormatError);
    EXPECT_NE(errorCode([&] { AVAudioFile::forWriting(at("no/such/folder.caf"), pcm(44100, 2, 16, false)); }), 0);

    auto w = AVAudioFile::forWriting(at("y.caf"), pcm(44100, 2, 16, false));
    // The buffer is at 48000 Hz and the file at 44100: `write` does not resample, it refuses.
    EXPECT_EQ(errorCode([&] { w->write(*stereo(48000, {0.1f}, {0.1f})); }), kAudio_ParamError);
    // This buffer suits both `w` and the reader of ok.wav, so the two errors below come from the
    // direction of the transfer, not from the format.
    auto b = AVAudioPCMBuffer::create(w->processingFormat(), 4);
    EXPECT_EQ(errorCode([&] { w->read(*b); }), kAudioFileNotOpenError);
    auto r = AVAudioFile::forReading(at("ok.wav"));
    EXPECT_EQ(errorCode([&] { r->write(*b); }), kAudioFileNotOpenError);
}

TEST_F(AVAudioFileTest, WritingReplacesAnExistingFile) {
    // The first writer is released at the end of its pass, so the second opens a finished file.
    // Had it appended, two frames would be found, the first of them 0.25.
    for (float v : {0.25f, 0.75f}) {
        auto w = AVAudioFile::forWriting(at("r.caf"), pcm(44100, 2, 32, true));
        w->write(*stereo(44100, {v}, {v}));
    }
    auto r = AVAudioFile::forReading(at("r.caf"));
    auto b = AVAudioPCMBuffer::create(r->processingFormat(), 4);
    r->read(*b);
    ASSERT_EQ(b->frameLength(), 1u);
    EXPECT_EQ(b->floatChannelData()[0][0], 0.75f);
}

namespace {
// The iterator's own descriptor on /proc/self/fd is among those counted. That adds the same one to
// each count, so only the difference between two counts means anything.
std::size_t openDescriptors() {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                                  std::filesystem::directory_iterator()));
}
}  // namespace

TEST_F(AVAudioFileTest, RefusedFilesAreNamedForWhatTheyAreAndLeaveNoDescriptorOpen) {
    // More channels than a format may have: the library opens it, the file refuses it after.
    {
        SF_INFO info{};
        info.samplerate = 44100;
        info.channels = 65;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* f = sf_open((dir_ + "/wide.wav").c_str(), SFM_WRITE, &info);
        ASSERT_TRUE(f) << sf_strerror(nullptr);
        std::vector<short> frame(65, 100);
        sf_writef_short(f, frame.data(), 1);
        sf_close(f);
    }
    std::ofstream(dir_ + "/junk.wav") << "RIFF1234WAVEfmt but nothing a reader can use";
    ASSERT_EQ(mkfifo((dir_ + "/pipe.wav").c_str(), 0600), 0);  // no writer: a plain open would wait for ever
    std::filesystem::create_directories(dir_ + "/folder.wav");
    // An empty `says` asks only that the open fails; the others must also give the invalid-file
    // code and name the kind of file.
    const struct {
        std::string path;
        std::string says;  // in the failure reason
    } cases[] = {{dir_ + "/wide.wav", ""},
                 {dir_ + "/junk.wav", ""},
                 {dir_ + "/pipe.wav", "it is a FIFO"},
                 {dir_ + "/folder.wav", "it is a folder"},
                 {"/dev/zero", "it is a device"}};
    // Counted after the test files are made, so that only the attempts to open them can change the
    // number.
    const std::size_t before = openDescriptors();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Repeated so that a descriptor lost per attempt would add up to 200 for a path; the
        // error's text is checked just the first time.
        for (int i = 0; i < 200; ++i) {
            try {
                AVAudioFile::forReading(URL::fileURLWithPath(c.path));
                ADD_FAILURE() << "opened";
                break;
            } catch (const NSError& e) {
                if (i > 0 || c.says.empty()) continue;
                EXPECT_EQ(e.code(), kAudioFileInvalidFileError);
                EXPECT_NE(e.localizedFailureReason().value_or("").find(c.says), std::string::npos);
            }
        }
    }
    EXPECT_EQ(openDescriptors(), before);
}

TEST_F(AVAudioFileTest, WholeReadsAreBoundedByWhatTheFileHolds) {
    // Claims beyond what a read may take are refused before anything is read; claims within it
    // that the data does not bear out fail where the data ends. Either way the memory taken is
    // for the frames really there.
    const struct {
        const char* name;
        std::uint64_t claimed;
        std::string says;
    } cases[] = {
        {"huge.flac", std::uint64_t{1} << 34, "too long"},  // 164 bytes or so claiming 32 GiB of 16-bit
        {"long.flac", 5'000'000, "ends after 4800 of its 5000000 frames"},
        {"huge.m4a", 0xFFFFFFF0u, "too long"},
        {"long.m4a", 3'000'000, "ends after"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir_ + "/" + c.name;
        if (std::string(c.name).ends_with(".flac")) {
            WriteFLACClaimingFrames(path, 4800, c.claimed);
        } else {
            WriteM4AClaimingFrames(path, 4410, static_cast<std::uint32_t>(c.claimed));
        }
        auto file = AVAudioFile::forReading(URL::fileURLWithPath(path));
        // Opening takes the claimed length at its word; the slack of 2048 frames is two AAC
        // frames.
        EXPECT_NEAR(static_cast<double>(file->length()), static_cast<double>(c.claimed), 2048);
        try {
            AVAudioFileReadToEnd(*file);
            ADD_FAILURE() << "read";
        } catch (const NSError& e) {
            EXPECT_EQ(e.code(), kAudioFileInvalidFileError);
            EXPECT_NE(e.localizedFailureReason().value_or("").find(c.says), std::string::npos)
                << e.localizedFailureReason().value_or("");
        }
        // A refusal by length comes before any decoding, so the read position has not moved.
        if (c.says == "too long") EXPECT_EQ(file->framePosition(), 0);
    }

    // Told the truth, the same files read whole, in chunks for the compressed ones.
    WriteFLACClaimingFrames(dir_ + "/true.flac", 100000, 100000);
    auto file = AVAudioFile::forReading(at("true.flac"));
    auto whole = AVAudioFileReadToEnd(*file);
    ASSERT_EQ(whole->frameLength(), 100000u);
    // The last frame is compared with the helper's sine at that index, which shows that the
    // gathered chunks are complete and in order.
    EXPECT_NEAR(whole->floatChannelData()[0][99999], 0.25 * std::sin(0.06 * 99999), 1e-3);
    // With a maximum one frame below the length the read must fail, not return a shortened buffer.
    EXPECT_THROW(AVAudioFileReadToEnd(*AVAudioFile::forReading(at("true.flac")), 99999), NSError);
}

namespace {
// The bytes this process has read through system calls so far.
std::int64_t bytesRead() {
    // The file holds lines such as "rchar: 1234", which read as pairs of a name with its colon and
    // a number. -1 means that the file or the entry is absent.
    std::ifstream io("/proc/self/io");
    std::string name;
    std::int64_t value = 0;
    while (io >> name >> value)
        if (name == "rchar:") return value;
    return -1;
}
}  // namespace

TEST_F(AVAudioFileTest, ALongFileOpensFromItsHeaderAndFloatsReadAsIntegersStillSpanTheirRange) {
    // A sparse 8-bit WAV of 2^31 frames: its header and size agree, and nothing but the header is
    // read to open it and to refuse reading it whole.
    const std::string path = dir_ + "/sparse.wav";
    {
        const std::uint32_t data = 0x80000000u;
        // The length passed to std::string is needed because the bytes contain zeros, at which a
        // plain C string would end. The four zeros after RIFF hold the place of the size set
        // further down.
        std::string header = "RIFF" + std::string(4, '\0') + "WAVEfmt " + std::string("\x10\0\0\0\x01\0\x01\0", 8);
        auto put32 = [&](std::uint32_t v) {
            for (int i = 0; i < 4; ++i) header += static_cast<char>(v >> (8 * i) & 0xFF);
        };
        // The sample rate, then the bytes per second: with one channel of 8 bits a frame is one
        // byte, so both are 44100.
        put32(44100);
        put32(44100);
        header += std::string("\x01\0\x08\0", 4);
        header += "data";
        put32(data);
        // The RIFF size leaves out its own first 8 bytes: the header has 44, so 36 of them count
        // along with the data.
        const std::uint32_t riff = data + 36;
        for (int i = 0; i < 4; ++i) header[4 + i] = static_cast<char>(riff >> (8 * i) & 0xFF);
        std::ofstream(path, std::ios::binary) << header;
        // Extends the file without writing the data, so on a file system with sparse files the 2
        // GiB take almost no space.
        std::filesystem::resize_file(path, header.size() + data);
    }
    ASSERT_GE(bytesRead(), 0) << "no /proc/self/io";
    const std::int64_t before = bytesRead();
    auto file = AVAudioFile::forReading(URL::fileURLWithPath(path));
    EXPECT_EQ(file->length(), std::int64_t{1} << 31);
    EXPECT_THROW(AVAudioFileReadToEnd(*file), NSError);
    // Reading the counter adds a little itself; 1 MiB leaves room for that and is still far below
    // the 2 GiB a scan of the data would cost.
    EXPECT_LT(bytesRead() - before, 1 << 20);
    file.reset();
    std::filesystem::remove(path);

    // Float data read as integers is still scaled by its peak, also when the first read comes
    // after a seek: a peak of 0.5 reads as full scale.
    writeWithLibrary(at("half.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, {0.5f, -0.25f, 0.125f, 0.5f});
    auto ints = AVAudioFile::forReading(at("half.wav"), AVAudioCommonFormat::pcmFormatInt16, true);
    // Frames 2 and 3 are 0.125 and 0.5. Divided by the peak of 0.5 they become a quarter of full
    // scale, 8192, and full scale, 32767; unscaled they would read 4096 and 16384.
    ints->setFramePosition(2);
    auto b = AVAudioPCMBuffer::create(ints->processingFormat(), 4);
    ints->read(*b);
    ASSERT_EQ(b->frameLength(), 2u);
    EXPECT_NEAR(b->int16ChannelData()[0][0], 8192, 2);
    EXPECT_NEAR(b->int16ChannelData()[0][1], 32767, 2);
}

TEST_F(AVAudioFileTest, AReadThatEndsBeforeThePromisedLengthIsAnError) {
    // The header promises twice the 4800 frames that are there.
    WriteFLACClaimingFrames(dir_ + "/short.flac", 4800, 9600);
    auto file = AVAudioFile::forReading(at("short.flac"));
    ASSERT_EQ(file->length(), 9600);
    auto buffer = AVAudioPCMBuffer::create(file->processingFormat(), 8192);
    file->read(*buffer, 4000);
    EXPECT_EQ(buffer->frameLength(), 4000u);
    // The read that runs out of data says so, and keeps what it did read.
    EXPECT_EQ(errorCode([&] { file->read(*buffer); }), kAudioFileInvalidFileError);
    // 4000 of the 4800 frames were already taken, so 800 are left, though the promised length
    // would have allowed 5600.
    EXPECT_EQ(buffer->frameLength(), 800u);
    EXPECT_EQ(file->framePosition(), 4800);
    // Reading on repeats the error. Returning 0 frames instead would look like a normal end of the
    // file.
    EXPECT_EQ(errorCode([&] { file->read(*buffer); }), kAudioFileInvalidFileError);
}
