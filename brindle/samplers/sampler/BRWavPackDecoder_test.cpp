/*
 * Writes WavPack files to a temporary folder, decodes them and compares the result with what went
 * in. The accepting test checks format, length and values. The refusing test checks that a failed
 * decode gives its reason, leaves the output struct's frame count as it was and, where allocations
 * can be tracked, asks for no large block.
 */
#include "brindle/samplers/sampler/BRWavPackDecoder.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "brindle/testing/BRSampleTestFiles.hpp"
#include "platform/foundation/NSPathUtilities.hpp"

namespace fs = std::filesystem;

namespace {

// The folder name is fixed, so leftovers of a run that broke off are removed first, and only one
// Folder may exist at a time.
struct Folder {
    fs::path path = fs::path(NSTemporaryDirectory()) / "wavpack-decoder";
    Folder() {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() { fs::remove_all(path); }
    std::string operator/(const char* name) const { return (path / name).string(); }
};

// Frame k of channel c holds a value that tells both apart.
std::vector<float> numbered(int channels, int frames) {
    std::vector<float> out;
    // Frame 5 of channel 1 is 16 / 4096 − 0.5 = −0.496. The values stay between −0.5 and 0.24,
    // within full scale, and repeat after 1000 frames.
    for (int k = 0; k < frames; ++k)
        for (int c = 0; c < channels; ++c) out.push_back(static_cast<float>((k % 1000) * 3 + c) / 4096.0f - 0.5f);
    return out;
}

}  // namespace

// Channels beyond two are dropped (the library still writes them all while unpacking), long
// files are stitched from chunks, and float files keep their values bit for bit.
TEST(BRWavPackDecoder, DecodesWhatTheFileHolds) {
    Folder folder;
    // The decoder asks for at most 65536 values a call, which is 21845 frames of three channels,
    // so 70000 frames take at least four calls and 30000 at least two.
    struct Case {
        const char* name;
        BRWavPackTestFormat format;
        int frames;
    } cases[] = {
        {"mono.wv", {1, 44100, false}, 300},       {"stereo.wv", {2, 48000, false}, 300},
        {"three.wv", {3, 44100, false}, 70000},    {"six.wv", {6, 44100, false}, 1000},
        {"float.wv", {1, 44100, true}, 300},       {"float-three.wv", {3, 44100, true}, 30000},
    };
    for (const auto& c : cases) {
        std::vector<float> written = numbered(c.format.channels, c.frames);
        if (c.format.isFloat) written[1] = 1.75f;  // floats are not clipped to full scale
        ASSERT_TRUE(BRWriteWavPackTestFile(folder / c.name, written, c.format)) << c.name;
        BRWavPackSamples decoded;
        std::string error;
        ASSERT_TRUE(BRDecodeWavPackFile((folder / c.name).c_str(), decoded, error)) << c.name << ": " << error;
        const int kept = std::min(c.format.channels, 2);
        EXPECT_EQ(decoded.channelCount, kept) << c.name;
        EXPECT_EQ(decoded.sampleCount, c.frames) << c.name;
        EXPECT_FLOAT_EQ(decoded.sampleRate, static_cast<float>(c.format.sampleRate)) << c.name;
        ASSERT_EQ(decoded.data.size(), static_cast<std::size_t>(c.frames * kept)) << c.name;
        int wrong = 0;
        for (int k = 0; k < c.frames; ++k)
            for (int ch = 0; ch < kept; ++ch) {
                // The source steps over the written channels, the result over the kept ones: in
                // six.wv, frame 10 of channel 1 is written[61] and data[21].
                const float want = written[static_cast<std::size_t>(k * c.format.channels + ch)];
                const float got = decoded.data[static_cast<std::size_t>(k * kept + ch)];
                // The tolerance for integer files is an eighth of the 1/4096 step between
                // channels, so a mixed-up channel still counts as wrong.
                wrong += c.format.isFloat ? got != want : std::fabs(got - want) > 1.0f / 32768;
            }
        EXPECT_EQ(wrong, 0) << c.name;
    }
}

// Inputs that once crashed, hung or asked for gigabytes: each is refused with its reason, and no
// block larger than the file could hold is asked for.
TEST(BRWavPackDecoder, RefusesBadFilesWithAReasonAndWithoutLargeAllocations) {
    Folder folder;
    const std::vector<float> few = numbered(1, 100);
    // Headers that claim far more frames than the 100 the file holds: within and past the limit.
    ASSERT_TRUE(BRWriteWavPackTestFile(folder / "claims-more.wv", few, {1, 44100, false, 100'000'000}));
    ASSERT_TRUE(BRWriteWavPackTestFile(folder / "claims-too-many.wv", few, {2, 44100, false, 5'000'000'000}));
    ASSERT_LT(fs::file_size(folder / "claims-more.wv"), 1000u);
    {
        std::ifstream in(folder / "claims-more.wv", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        std::ofstream(folder / "cut.wv", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
    // The wording expected for this file fits exactly one bad block, since the decoder writes
    // "blocks fail" for more.
    ASSERT_TRUE(BRWriteDamagedWavPackTestFile(folder / "flipped.wv", numbered(1, 100000), 44100));
    std::ofstream(folder / "garbage.wv") << "wvpk garbage";
    std::ofstream(folder / "empty.wv");
    ASSERT_EQ(mkfifo((folder / "fifo.wv").c_str(), 0600), 0);
    fs::create_directory(folder.path / "folder.wv");

    struct Case {
        std::string path;
        const char* reason;
    } cases[] = {
        {folder / "claims-more.wv", "file ends early or is damaged"},
        {folder / "claims-too-many.wv", "file too long"},
        {folder / "cut.wv", ""},
        {folder / "flipped.wv", "fails its checksum"},
        {folder / "garbage.wv", ""},
        {folder / "empty.wv", ""},
        {folder / "fifo.wv", "cannot be opened because it is a FIFO"},
        {folder / "folder.wv", "cannot be opened because it is a folder"},
        {"/dev/null", "cannot be opened because it is a device"},
        {folder / "none.wv", "cannot be opened because there is no such file"},
    };
    for (const auto& c : cases) {
        BRWavPackSamples decoded;
        // A marker: the decoder fills its output only on success, so the 7 must survive.
        decoded.sampleCount = 7;
        std::string error;
        BRLargestAllocation largest;
        EXPECT_FALSE(BRDecodeWavPackFile(c.path.c_str(), decoded, error)) << c.path;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.path << ": " << error;
        // An empty expected reason matches any text, so this check is what demands a message in
        // those cases.
        EXPECT_FALSE(error.empty()) << c.path;
        EXPECT_EQ(decoded.sampleCount, 7) << c.path;
        if (BRLargestAllocation::available()) {
            // For claims-more.wv the decoder's chunk takes 65536 × 4 bytes = 256 KiB, and its
            // reservation is held to 8 values per byte of a file under 1000 bytes. Reserving what
            // the header claims would take 400 MB.
            EXPECT_LT(largest.bytes(), 1u << 20) << c.path;
        }
    }
}
