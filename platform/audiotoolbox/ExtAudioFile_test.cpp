/*
 * Drives the extended audio file calls against real files on disk. A WAV written with libsndfile
 * is read back through several client formats, and a CAF is written, closed and then offered for
 * overwriting. Every test gets its own temporary directory, so names such as in.wav can repeat.
 * One helper keeps the byte sizes of a format in step with its flags, and the samples are simple
 * ramps, so expected values can be worked out by hand.
 */
#include "platform/audiotoolbox/ExtAudioFile.hpp"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "platform/foundation/NSPathUtilities.hpp"
#include "platform/foundation/UUID.hpp"

namespace {
// Builds a packed linear PCM description. The byte sizes describe one buffer: 32-bit stereo has 4
// bytes per frame when non-interleaved, since each channel then has its own buffer, and 8 when
// interleaved. With one frame per packet, both sizes are equal.
AudioStreamBasicDescription pcm(double rate, std::uint32_t channels, std::uint32_t bits, AudioFormatFlags flags) {
    AudioStreamBasicDescription d;
    d.mSampleRate = rate;
    d.mFormatID = kAudioFormatLinearPCM;
    d.mFormatFlags = flags | kAudioFormatFlagIsPacked;
    d.mChannelsPerFrame = channels;
    d.mBitsPerChannel = bits;
    d.mFramesPerPacket = 1;
    d.mBytesPerFrame = (flags & kAudioFormatFlagIsNonInterleaved) ? bits / 8 : bits / 8 * channels;
    d.mBytesPerPacket = d.mBytesPerFrame;
    return d;
}

class ExtAudioFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = NSTemporaryDirectory() + "ext-" + UUID().uuidString();
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    URL at(const std::string& name) const { return URL::fileURLWithPath(dir_ + "/" + name); }

    // A 16-bit stereo WAV of n frames: left i, right -i (i modulo 30000).
    URL wav16(std::size_t n) {
        SF_INFO info{};
        info.samplerate = 44100;
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* f = sf_open(at("in.wav").path().c_str(), SFM_WRITE, &info);
        std::vector<short> data;
        for (std::size_t i = 0; i < n; ++i) {
            // The modulo keeps v within 0..29999, so v and -v both fit in a short.
            const auto v = static_cast<short>(i % 30000);
            data.insert(data.end(), {v, static_cast<short>(-v)});
        }
        sf_writef_short(f, data.data(), static_cast<sf_count_t>(n));
        // The file must be closed before its URL is handed out: closing flushes the data and
        // completes the WAV header.
        sf_close(f);
        return at("in.wav");
    }
    std::string dir_;
};
}  // namespace

TEST_F(ExtAudioFileTest, ReadsThroughClientFormats) {
    ExtAudioFileRef f = nullptr;
    ASSERT_EQ(ExtAudioFileOpenURL(wav16(1000), &f), noErr);
    AudioStreamBasicDescription file;
    UInt32 size = sizeof file;
    ASSERT_EQ(ExtAudioFileGetProperty(f, kExtAudioFileProperty_FileDataFormat, &size, &file), noErr);
    // The size goes in as the room available and comes back as the bytes written: one 64-bit rate
    // and eight 32-bit fields make 40.
    EXPECT_EQ(size, 40u);
    EXPECT_EQ(file.mBitsPerChannel, 16u);
    EXPECT_EQ(file.mFormatFlags, kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked);

    // Deinterleaved float: exact values; big-endian 24-bit interleaved: the 16-bit sample shifted.
    auto floats = pcm(44100, 2, 32, kAudioFormatFlagIsFloat | kAudioFormatFlagIsNonInterleaved);
    ASSERT_EQ(ExtAudioFileSetProperty(f, kExtAudioFileProperty_ClientDataFormat, sizeof floats, &floats), noErr);
    auto list = AudioBufferListCreate(2, 10 * 4);
    UInt32 frames = 10;
    ASSERT_EQ(ExtAudioFileRead(f, &frames, list.get()), noErr);
    EXPECT_EQ(frames, 10u);
    // Index 7 is file frame 7, since this is the first read. Dividing 7 by 2^15 is exact in a
    // float, so plain equality works.
    EXPECT_EQ(AudioBufferListChannel(list.get(), 0)[7], 7 / 32768.0f);
    EXPECT_EQ(AudioBufferListChannel(list.get(), 1)[7], -7 / 32768.0f);

    auto big = pcm(44100, 2, 24, kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsBigEndian);
    // Changing the client format keeps the read position: ten frames were delivered, so the next
    // read starts at frame 10.
    ASSERT_EQ(ExtAudioFileSetProperty(f, kExtAudioFileProperty_ClientDataFormat, sizeof big, &big), noErr);
    // Interleaved 24-bit stereo takes 6 bytes a frame, so this is room for four frames.
    std::vector<unsigned char> bytes(6 * 4);
    AudioBufferList one;
    one.mNumberBuffers = 1;
    one.mBuffers[0] = {2, static_cast<std::uint32_t>(bytes.size()), bytes.data()};
    frames = 100;  // more than the buffer holds: capped
    ASSERT_EQ(ExtAudioFileRead(f, &frames, &one), noErr);
    EXPECT_EQ(frames, 4u);
    // frame 10, left = 10 << 8 in big-endian 24 bits; right = -10 << 8
    EXPECT_EQ((std::vector<int>{bytes[0], bytes[1], bytes[2]}), (std::vector<int>{0x00, 0x0A, 0x00}));
    // -10 << 8 is -2560, which is 0xFFF600 in 24-bit two's complement.
    EXPECT_EQ((std::vector<int>{bytes[3], bytes[4], bytes[5]}), (std::vector<int>{0xFF, 0xF6, 0x00}));
    EXPECT_EQ(ExtAudioFileDispose(f), noErr);
}

TEST_F(ExtAudioFileTest, ConvertsRateAndChannelsWhileReading) {
    ExtAudioFileRef f = nullptr;
    ASSERT_EQ(ExtAudioFileOpenURL(wav16(44100), &f), noErr);
    auto mono = pcm(22050, 1, 16, kAudioFormatFlagIsSignedInteger);
    ASSERT_EQ(ExtAudioFileSetProperty(f, kExtAudioFileProperty_ClientDataFormat, sizeof mono, &mono), noErr);
    std::vector<short> data(1000);
    std::size_t total = 0;
    double peak = 0;
    for (;;) {
        // The list is rebuilt on each pass, so every read is offered the full 2000 bytes (1000
        // mono 16-bit frames), whatever the last one left in the size field.
        AudioBufferList list;
        list.mNumberBuffers = 1;
        list.mBuffers[0] = {1, 2000, data.data()};
        UInt32 frames = 1000;
        ASSERT_EQ(ExtAudioFileRead(f, &frames, &list), noErr);
        // Zero frames together with noErr marks the end of the file; a short read before it still
        // counts.
        if (frames == 0) break;
        total += frames;
        for (UInt32 i = 0; i < frames; ++i) peak = std::max(peak, std::abs(static_cast<double>(data[i])));
    }
    // One second at 44100 becomes 22050 frames at half the rate; two frames are allowed for the
    // converter's edges.
    EXPECT_NEAR(static_cast<double>(total), 22050, 2);
    // Taking one channel instead of the average would give a peak near 29999.
    EXPECT_LT(peak, 64);  // opposite channels average to (nearly) nothing
    ExtAudioFileDispose(f);
}

TEST_F(ExtAudioFileTest, CreateHonoursTheEraseFlagAndRefusesWhatItCannotWrite) {
    URL out = at("o.caf");
    auto format = pcm(48000, 2, 16, kAudioFormatFlagIsSignedInteger);
    ExtAudioFileRef f = nullptr;
    ASSERT_EQ(ExtAudioFileCreateWithURL(out, kAudioFileCAFType, &format, nullptr, kAudioFileFlags_EraseFile, &f), noErr);
    std::vector<short> frames{1, -1, 2, -2};
    AudioBufferList list;
    list.mNumberBuffers = 1;
    list.mBuffers[0] = {2, 8, frames.data()};
    EXPECT_EQ(ExtAudioFileWrite(f, 2, &list), noErr);
    EXPECT_EQ(ExtAudioFileDispose(f), noErr);
    // Measured after the dispose, when the file is complete, to compare with the size after the
    // refused create.
    const auto size = std::filesystem::file_size(out.path());

    // Without the erase flag an existing file must be refused and left alone. f still holds the
    // disposed handle here, so the null check below shows that the failing call clears it.
    EXPECT_NE(ExtAudioFileCreateWithURL(out, kAudioFileCAFType, &format, nullptr, 0, &f), noErr);
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(std::filesystem::file_size(out.path()), size);

    // Neither target below exists yet, so an existing file cannot be the reason for a refusal: the
    // first fails on its 12-bit depth, the second on its file type.
    auto twelve = format;
    twelve.mBitsPerChannel = 12;
    EXPECT_NE(ExtAudioFileCreateWithURL(at("x.wav"), kAudioFileWAVEType, &twelve, nullptr, 1, &f), noErr);
    EXPECT_NE(ExtAudioFileCreateWithURL(at("x.xyz"), 0x78797A21, &format, nullptr, 1, &f), noErr);
    EXPECT_NE(ExtAudioFileOpenURL(at("missing.wav"), &f), noErr);
}
