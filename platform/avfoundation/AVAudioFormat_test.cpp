/*
 * Checks the format factories against the stream descriptions they produce, and that unusable
 * input yields null instead of a format. Equality is tested between formats built along different
 * routes: from a sample type and channel count, from a settings dictionary, and from a channel
 * layout. Each test builds its own formats, so none depends on another having run.
 */
#include "platform/avfoundation/AVAudioFormat.hpp"

#include <gtest/gtest.h>

TEST(AVAudioFormat, StandardIsDeinterleavedFloatAndRefusesBadShapes) {
    auto f = AVAudioFormat::standard(44100, 2);
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->isStandard());
    EXPECT_FALSE(f->isInterleaved());
    EXPECT_EQ(f->commonFormat(), AVAudioCommonFormat::pcmFormatFloat32);
    // Deinterleaved data counts a frame per channel buffer, so two channels still give one 4-byte
    // float.
    EXPECT_EQ(f->streamDescription().mBytesPerFrame, 4u);
    // 0x29 is 0x01 + 0x08 + 0x20, Core Audio's flags for float, packed and non-interleaved.
    EXPECT_EQ(f->streamDescription().mFormatFlags, 0x29u);
    EXPECT_NE(f->description().find(":  2 ch,  44100 Hz, Float32, non-inter>"), std::string::npos);
    EXPECT_FALSE(AVAudioFormat::standard(44100, 0));
    EXPECT_FALSE(AVAudioFormat::standard(0, 2));
    EXPECT_EQ(AVAudioFormat::empty()->channelCount(), 0u);
}

TEST(AVAudioFormat, EqualityAndInterleavedLayout) {
    auto a = AVAudioFormat::standard(48000, 1);
    auto b = AVAudioFormat::make(AVAudioCommonFormat::pcmFormatFloat32, 48000, 1, false);
    EXPECT_TRUE(sameFormat(a, b));
    auto i16 = AVAudioFormat::make(AVAudioCommonFormat::pcmFormatInt16, 48000, 2, true);
    EXPECT_FALSE(sameFormat(a, i16));
    // Interleaved frames hold all channels: 2 channels x 2 bytes = 4.
    EXPECT_EQ(i16->streamDescription().mBytesPerFrame, 4u);
    EXPECT_TRUE(i16->isInterleaved());
    EXPECT_FALSE(i16->isStandard());
}

TEST(AVAudioFormat, SettingsRoundTrip) {
    auto i16 = AVAudioFormat::make(AVAudioCommonFormat::pcmFormatInt16, 22050, 2, true);
    auto s = i16->settings();
    EXPECT_EQ(AVAudioSettingNumber(s, AVFormatIDKey), double(kAudioFormatLinearPCM));
    EXPECT_EQ(AVAudioSettingNumber(s, AVLinearPCMBitDepthKey), 16.0);
    EXPECT_EQ(AVAudioSettingNumber(s, AVLinearPCMIsNonInterleaved), 0.0);
    EXPECT_TRUE(sameFormat(AVAudioFormat::fromSettings(s), i16));

    // A compressed format has no PCM sample type, so it must come through as otherFormat with its
    // format ID intact.
    AVAudioSettings aac{{AVFormatIDKey, std::int64_t(kAudioFormatMPEG4AAC)}, {AVSampleRateKey, 44100.0},
                        {AVNumberOfChannelsKey, std::int64_t(2)}};
    auto compressed = AVAudioFormat::fromSettings(aac);
    ASSERT_TRUE(compressed);
    EXPECT_EQ(compressed->commonFormat(), AVAudioCommonFormat::otherFormat);
    EXPECT_EQ(compressed->streamDescription().mFormatID, kAudioFormatMPEG4AAC);
    // A sample rate alone gives neither a format ID nor a channel count, so no format results.
    EXPECT_FALSE(AVAudioFormat::fromSettings({{AVSampleRateKey, 44100.0}}));
}

TEST(AVAudioFormat, ChannelLayoutsGiveTheChannelCount) {
    struct Case {
        AVAudioChannelCount channels;
        AudioChannelLayoutTag tag;
    };
    for (const Case& c : {Case{1, kAudioChannelLayoutTag_Mono}, Case{2, kAudioChannelLayoutTag_Stereo},
                          Case{6, kAudioChannelLayoutTag_DiscreteInOrder | 6}}) {
        auto layout = AVAudioChannelLayout::forChannelCount(c.channels);
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->layoutTag(), c.tag);
        auto f = AVAudioFormat::make(AVAudioCommonFormat::pcmFormatInt16, 48000, true, layout);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->channelCount(), c.channels);
        EXPECT_TRUE(f->isInterleaved());
        // Compares pointers: the format hands back the very layout it was given.
        EXPECT_EQ(f->channelLayout(), layout);
        EXPECT_TRUE(sameFormat(f, AVAudioFormat::make(AVAudioCommonFormat::pcmFormatInt16, 48000, c.channels, true)));
    }
    EXPECT_FALSE(AVAudioFormat::make(AVAudioCommonFormat::pcmFormatFloat32, 48000, false, nullptr));
    EXPECT_FALSE(AVAudioFormat::standard(44100, 2)->channelLayout());
}
