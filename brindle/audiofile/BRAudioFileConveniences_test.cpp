/*
 * Checks the ways of making a BRAudioFile in a base directory: empty, from floats, from a buffer,
 * silent, or by opening an existing name. The documents folder is redirected to the test's
 * directory, and files are mostly opened again for reading, so the checks see what reached the
 * disk. Failures are compared by error code and, where it matters, by whether a log line was
 * written. The last test looks at the peak time of buffers in memory.
 */
#include "brindle/audiofile/BRAudioFile.hpp"
#include "brindle/audiofile/testing/BRAudioFileTestSupport.hpp"
#include "brindle/internals/BRSettings.hpp"

namespace {
class BRAudioFileConveniencesTest : public BRAudioFileTestBase {
protected:
    void SetUp() override {
        // dir_ is used on the next line, so the base must be set up first.
        BRAudioFileTestBase::SetUp();
        setenv("XDG_DOCUMENTS_DIR", dir_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("XDG_DOCUMENTS_DIR");
        BRAudioFileTestBase::TearDown();
    }
    static constexpr auto docs = BRAudioFile::BaseDirectory::documents;
};
}  // namespace

TEST_F(BRAudioFileConveniencesTest, EmptyFilesAreNamedCAFsStoredInterleaved) {
    auto settings = BRSettings::audioFormat()->settings();  // asks for non-interleaved samples
    auto unnamed = BRAudioFile::writeIn(docs, std::nullopt, settings);
    // A UUID in text form has 36 characters and ".caf" adds 4.
    EXPECT_EQ(unnamed->fileNamePlusExtension().size(), 36u + 4u);
    EXPECT_TRUE(UUID::fromString(unnamed->fileName()).has_value());
    EXPECT_EQ(unnamed->fileExt(), "caf");
    auto take = BRAudioFile::writeIn(docs, "take", settings);
    EXPECT_EQ(take->url().path(), dir_ + "/take.caf");
    // The file is stored interleaved even though the settings passed in asked otherwise.
    EXPECT_TRUE(take->fileFormat()->isInterleaved());
    EXPECT_EQ(take->length(), 0);

    OSLogCapture capture;
    setenv("XDG_DOCUMENTS_DIR", (dir_ + "/missing").c_str(), 1);
    // A missing folder is noticed before any attempt to open the file, so the error comes without
    // a log line.
    EXPECT_EQ(errorOf([&] { BRAudioFile::writeIn(docs, "x", settings); }),
              std::make_pair(NSURLErrorDomain, std::int64_t{-3000}));
    EXPECT_TRUE(capture.messages().empty());
    EXPECT_EQ(errorOf([&] { BRAudioFile::writeIn(BRAudioFile::BaseDirectory::resources, "x", settings); }).second, -3000);

    setenv("XDG_DOCUMENTS_DIR", dir_.c_str(), 1);
    auto bad = settings;
    // A depth of 12 bits gets past the folder check and fails when the file is created, which is
    // the path that logs.
    bad[AVLinearPCMBitDepthKey] = std::int64_t{12};
    EXPECT_EQ(errorOf([&] { BRAudioFile::writeIn(docs, "bad", bad); }).second, -3000);
    EXPECT_TRUE(logged(capture, "Couldn't create an BRAudioFile "));
}

TEST_F(BRAudioFileConveniencesTest, FilesFromFloatsTakeTheFirstChannelsLength) {
    // The second channel is longer on purpose: its 7 and 8 must not reach the file.
    auto f = BRAudioFile::createFileFromFloats({{1, 2, 3}, {4, 5, 6, 7, 8}}, docs, "two");
    EXPECT_EQ(f->length(), 3);
    auto r = BRAudioFile::forReading(f->url());
    EXPECT_EQ(samples(*r), (Channels{{1, 2, 3}, {4, 5, 6}}));
    EXPECT_EQ(r->sampleRate(), BRSettings::sampleRate());

    // Nothing to take the length from, or a channel that would be read past its end.
    for (const Channels& bad : {Channels{}, Channels{{1, 2, 3}, {4}}, Channels{{1, 2}, {}}}) {
        EXPECT_EQ(errorOf([&] { BRAudioFile::createFileFromFloats(bad, docs, "bad"); }),
                  std::make_pair(NSURLErrorDomain, std::int64_t{-3000}));
    }
}

TEST_F(BRAudioFileConveniencesTest, BuffersKeepTheirRate) {
    auto b = AVAudioPCMBuffer::create(AVAudioFormat::standard(48000, 1), 4);
    std::fill_n(b->floatChannelData()[0], 4, 0.25f);
    // One frame less than the capacity: the fourth sample is filled too but must not be written.
    b->setFrameLength(3);
    auto f = BRAudioFile::fromAVAudioPCMBuffer(*b, docs, "buf");
    auto r = BRAudioFile::forReading(f->url());
    // The rate comes from the buffer, not from the framework's settings.
    EXPECT_EQ(r->sampleRate(), 48000);
    EXPECT_EQ(samples(*r), (Channels{{0.25f, 0.25f, 0.25f}}));
}

TEST_F(BRAudioFileConveniencesTest, SilentFilesAndOpeningByName) {
    EXPECT_EQ(BRAudioFile::silent(0, docs, "none")->length(), 0);
    auto s = BRAudioFile::silent(44100, docs, "second");
    EXPECT_EQ(s->length(), 44100);
    EXPECT_EQ(s->channelCount(), 2u);
    EXPECT_EQ(s->sampleRate(), BRSettings::sampleRate());
    EXPECT_EQ(s->maxLevel(), BRAudioFile::silenceMarker);

    OSLogCapture capture;
    EXPECT_EQ(errorOf([&] { BRAudioFile::silent(-1, docs, "neg"); }).second, -3000);
    EXPECT_TRUE(logged(capture, "ERROR BRAudioFile: cannot create silent BRAUdioFile with negative samples count"));

    EXPECT_EQ(BRAudioFile::readFileName("second.caf", docs)->length(), 44100);
    // A file that does not exist must throw; the test leaves open which code it gives.
    EXPECT_NE(errorOf([&] { BRAudioFile::readFileName("nothing.caf", docs); }).second, 0);
    EXPECT_EQ(errorOf([&] { BRAudioFile::readFileName("x.caf", BRAudioFile::BaseDirectory::custom); }).second, -3000);
}

TEST_F(BRAudioFileConveniencesTest, FindPeakGivesTheLoudestBlocksTime) {
    auto empty = AVAudioPCMBuffer::create(AVAudioFormat::standard(44100, 1), 4);
    // No frames are set, so there is no block to time and the answer is 0.
    EXPECT_EQ(BRAudioFile::findPeak(*empty), 0.0);
    auto b = AVAudioPCMBuffer::create(AVAudioFormat::standard(2048, 1), 2048);
    // The single peak is at frame 600, about 0.293 s at 2048 Hz. The expected 0.25 s is frame 512,
    // so the time given is the start of the block holding the peak and not the peak itself.
    b->floatChannelData()[0][600] = 0.1f;
    b->setFrameLength(2048);
    EXPECT_DOUBLE_EQ(BRAudioFile::findPeak(*b), 0.25);
}
