/*
 * Checks normalizing, reversing, extracting and appending by writing small source files, running
 * one operation and reading the result back from disk. Results go to the documents base directory,
 * which the fixture points at the test's own folder for the length of each test. Expected samples
 * are mostly exact binary fractions, so they can be compared for equality; scaled or resampled
 * audio gets a tolerance. Captured log messages show which path an operation took, and thrown
 * errors are compared by domain and code.
 */
#include <cmath>

#include "brindle/audiofile/BRAudioFile.hpp"
#include "brindle/audiofile/testing/BRAudioFileTestSupport.hpp"
#include "brindle/internals/BRSettings.hpp"

namespace {
class BRAudioFileProcessingTest : public BRAudioFileTestBase {
protected:
    void SetUp() override {
        BRAudioFileTestBase::SetUp();
        // Set after the base class has prepared dir_, and unset in TearDown before the base class
        // cleans up, so the variable does not leak into other tests.
        setenv("XDG_DOCUMENTS_DIR", dir_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("XDG_DOCUMENTS_DIR");
        BRAudioFileTestBase::TearDown();
    }
    // Writes the given channels and opens the file for reading. The defaults give 32-bit float at
    // 44100 Hz; passing 16 and false gives integer samples, which makes the format differ from a
    // float file.
    std::shared_ptr<BRAudioFile> file(const std::string& name, const Channels& channels, double rate = 44100,
                                      int bits = 32, bool isFloat = true) {
        return BRAudioFile::forReading(write(name, channels, rate, bits, isFloat));
    }
    static constexpr auto docs = BRAudioFile::BaseDirectory::documents;
};
}  // namespace

TEST_F(BRAudioFileProcessingTest, NormalizingScalesToTheTargetAtTheSourcesRate) {
    auto source = file("half.wav", {{0.5f, -0.25f, 0.125f}, {0, 0.25f, -0.5f}}, 48000);
    auto zero = source->normalized(docs, "n0", 0);
    EXPECT_EQ(zero->url().path(), dir_ + "/n0.caf");
    EXPECT_EQ(zero->sampleRate(), 48000);
    // The peak is 0.5 in both channels, so the gain is 2. The silent first sample of the second
    // channel stays 0 and signs are kept.
    EXPECT_EQ(samples(*zero), (Channels{{1, -0.5f, 0.25f}, {0, 0.5f, -1}}));

    // Gains relative to the 0.5 peak: for -6 dB, 10^(-6/20) is about 0.50119, and divided by 0.5
    // that gives 1.00237.
    const std::pair<float, float> gains[] = {{-6, 1.0023744f}, {-3, 1.4158915f}};
    for (auto [target, gain] : gains) EXPECT_NEAR(samples(*source->normalized(docs, "n", target))[0][0], 0.5f * gain, 1e-6);
    // A target of +6 dB gives a gain of about 3.99, so -0.5 becomes about -1.995, well past full
    // scale, and must survive in the file.
    EXPECT_NEAR(samples(*source->normalized(docs, "loud", 6))[1][2], -0.5 * 2 * 1.9952623, 1e-5);  // not clipped
    EXPECT_NEAR(samples(*source)[0][0], 0.5f, 0);  // the source is untouched
}

TEST_F(BRAudioFileProcessingTest, NormalizingSilenceOrNothingIsNotAnEmptySuccess) {
    OSLogCapture capture;
    auto silent = file("silent.caf", {{0, 0, 0, 0}}, 48000);
    // Four zero samples come back as four samples: silence is copied at its own rate rather than
    // rejected.
    auto copy = silent->normalized(docs, "s", 0);
    EXPECT_EQ(copy->length(), 4);
    EXPECT_EQ(copy->sampleRate(), 48000);
    EXPECT_TRUE(logged(capture, "WARNING BRAudioFile: cannot normalize a silent file"));

    auto empty = file("empty.caf", {{}});
    EXPECT_EQ(errorOf([&] { empty->normalized(docs, "e", 0); }), std::make_pair(NSURLErrorDomain, std::int64_t{-3000}));
    EXPECT_TRUE(logged(capture, "WARNING BRAudioFile: cannot normalize an empty file"));
    // The refusal must come before any output is created, so no file may be left under the
    // requested name.
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/e.caf"));
}

TEST_F(BRAudioFileProcessingTest, ReversingAndExtracting) {
    auto mono = file("m.aif", {{1, 2, 3}}, 48000, 16, false);
    // 16-bit data reads back as 1/32768 steps; use small exact values instead
    auto exact = file("x.caf", {{0.125f, 0.25f, 0.5f}, {-1, 0, 1}}, 48000);
    auto rev = exact->reversed(docs, "rev");
    EXPECT_EQ(samples(*rev), (Channels{{0.5f, 0.25f, 0.125f}, {1, 0, -1}}));
    EXPECT_EQ(rev->sampleRate(), 48000);
    EXPECT_EQ(rev->fileExt(), "caf");

    OSLogCapture capture;
    // Two channels without samples: reversing succeeds with length 0 and, as checked below, logs
    // nothing.
    auto empty = file("empty.caf", {{}, {}});
    EXPECT_EQ(empty->reversed(docs, "erev")->length(), 0);
    EXPECT_TRUE(capture.messages().empty());

    std::vector<float> ramp(150);
    // Multiples of 1/256 are exact in a float, so excerpts can be compared for equality.
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i) / 256;
    auto source = file("ramp.caf", {ramp}, 48000);
    // The start -100 is read as 100 and the end 0 as the length, 150, which leaves the last 50
    // samples.
    auto tail = source->extracted(-100, 0, docs, "tail");
    EXPECT_EQ(samples(*tail)[0], std::vector<float>(ramp.begin() + 100, ramp.end()));
    EXPECT_EQ(tail->sampleRate(), 48000);
    // The end 1000 is cut to 150, so samples 140 to 149 remain.
    EXPECT_EQ(source->extracted(140, 1000, docs, "end")->length(), 10);
    EXPECT_EQ(samples(*source->extracted(3, 5, docs, "mid"))[0], (std::vector<float>{3.0f / 256, 4.0f / 256}));
    // An empty range, a reversed one, and a start whose magnitude does not fit in 64 bits all give
    // the same error.
    for (auto [from, to] : {std::pair<std::int64_t, std::int64_t>{5, 5}, {10, 3}, {INT64_MIN, 0}}) {
        EXPECT_EQ(errorOf([&] { source->extracted(from, to, docs, "bad"); }).second, -3000);
    }
    EXPECT_TRUE(logged(capture, "ERROR BRAudioFile: cannot extract, from must be less than to"));
    // The extension in the name is kept as part of it and .caf is added after it, whatever the
    // source container was.
    EXPECT_EQ(mono->extracted(0, 0, docs, "take1.wav")->fileNamePlusExtension(), "take1.wav.caf");
}

TEST_F(BRAudioFileProcessingTest, AppendingFilesOfOneFormat) {
    OSLogCapture capture;
    auto a = file("a.caf", {{0.1f, 0.2f}, {0.3f, 0.4f}}, 48000);
    auto b = file("b.caf", {{0.5f}, {0.6f}}, 48000);
    auto ab = a->appendedBy(*b, docs, "ab");
    EXPECT_EQ(samples(*ab), (Channels{{0.1f, 0.2f, 0.5f}, {0.3f, 0.4f, 0.6f}}));
    EXPECT_EQ(ab->sampleRate(), 48000);
    // An empty log shows that files of one format are joined directly, without the conversion
    // path.
    EXPECT_TRUE(capture.messages().empty());
}

TEST_F(BRAudioFileProcessingTest, AppendingAnotherRateConvertsInsteadOfRelabelling) {
    // Leftovers from earlier tests would be counted among the converted copies at the end, so they
    // are deleted first.
    BRAudioFile::cleanTempDirectory();
    // 100 Hz tones: one second at 48 kHz, then half a second at 24 kHz
    std::vector<float> hi(48000), lo(12000);
    for (std::size_t i = 0; i < hi.size(); ++i) hi[i] = 0.5f * static_cast<float>(std::sin(2 * M_PI * 100 * i / 48000.0));
    for (std::size_t i = 0; i < lo.size(); ++i) lo[i] = 0.5f * static_cast<float>(std::sin(2 * M_PI * 100 * i / 24000.0));
    auto source = file("src.caf", {hi}, 48000);
    auto appended = file("app.wav", {lo}, 24000, 16, false);

    OSLogCapture capture;
    auto joined = source->appendedBy(*appended, docs, "joined");
    EXPECT_EQ(joined->sampleRate(), 48000);
    // 12000 frames at 24 kHz become about 24000 at 48 kHz; the tolerance allows for rounding in
    // the resampler.
    EXPECT_NEAR(static_cast<double>(joined->length()), 48000 + 24000, 2);
    auto out = samples(*joined)[0];
    // the appended half second is still a 100 Hz tone: 50 periods, about 100 sign changes
    int crossings = 0;
    // The first pair compared is 48000 and 48001, both in the appended part, so the seam itself is
    // not counted.
    for (std::size_t i = 48001; i < out.size(); ++i) crossings += (out[i - 1] < 0) != (out[i] < 0);
    EXPECT_NEAR(crossings, 100, 2);
    EXPECT_EQ(positions(capture, {"WARNING BRAudioFile.append: appended file should be of same format as source file",
                                  "WARNING BRAudioFile.append: trying to fix by converting files...",
                                  "BRAudioFile.append: source file has been successfully converted",
                                  "BRAudioFile.append: appended file has been successfully converted"}),
              (std::vector<int>{0, 1, 2, 3}));
    // the converted copies wait in the temporary directory under new names
    int copies = 0;
    for (const auto& e : std::filesystem::directory_iterator(NSTemporaryDirectory()))
        copies += e.path().extension() == ".caf" && UUID::fromString(e.path().stem().string()).has_value();
    // One copy is of the source and one of the appended file, because the 16-bit file still
    // differs after the source was converted.
    EXPECT_EQ(copies, 2);
}

TEST_F(BRAudioFileProcessingTest, AppendingAnEmptyFileOfAnotherFormatFails) {
    auto source = file("src.caf", {{0.1f, 0.2f}, {0.1f, 0.2f}}, 48000);
    auto empty = file("empty.wav", {{}, {}}, 44100, 16, false);
    OSLogCapture capture;
    // The formats differ, so the empty file must be converted, and extracting from it fails with
    // an empty range.
    EXPECT_EQ(errorOf([&] { source->appendedBy(*empty, docs, "x"); }).second, -3000);
    auto order = positions(capture, {"ERROR BRAudioFile.append: cannot set append file format match source file format",
                                     "ERROR BRAudioFile: Cannot convert sourceFile to .CAF"});
    EXPECT_GE(order[0], 0);
    EXPECT_GT(order[1], order[0]);

    // The rate matches but the channel count does not. Conversion keeps the single channel and
    // resampling does not apply, so the final format check throws the mismatch error.
    auto mono = file("mono.caf", {{0.1f}}, 48000);
    std::pair<std::string, std::int64_t> mismatch = errorOf([&] { source->appendedBy(*mono, docs, "y"); });
    EXPECT_EQ(mismatch, std::make_pair(std::string("BRAudioFile ASync Process Unknown Error"), std::int64_t{0}));
}
