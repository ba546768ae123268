/*
 * Checks the buffer operations on small buffers whose results can be worked out by hand. make
 * builds a buffer from one list of samples per channel and samples reads it back the same way, so
 * expectations look alike for interleaved and separate channels. Where an operation refuses its
 * input, the tests also search the captured log for the reason.
 */
#include "brindle/internals/BRBufferHelpers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/foundation/OSLog.hpp"

namespace {
using Channels = std::vector<std::vector<float>>;

// The first channel sets the frame count, so the others must be at least as long. A larger
// capacity leaves free room for append tests; a smaller one is raised to the frame count.
std::shared_ptr<AVAudioPCMBuffer> make(const Channels& channels, double rate = 44100, bool interleaved = false,
                                       AVAudioFrameCount capacity = 0) {
    auto frames = static_cast<AVAudioFrameCount>(channels[0].size());
    auto b = AVAudioPCMBuffer::create(
        AVAudioFormat::make(AVAudioCommonFormat::pcmFormatFloat32, rate,
                            static_cast<AVAudioChannelCount>(channels.size()), interleaved),
        std::max(capacity, frames));
    // floatChannel checks the channel and not the frame length, so samples can be written before
    // the length is set.
    for (std::uint32_t c = 0; c < channels.size(); ++c)
        for (std::size_t i = 0; i < frames; ++i) BRBufferHelpers::floatChannel(*b, c)[i * b->stride()] = channels[c][i];
    b->setFrameLength(frames);
    return b;
}

Channels samples(const AVAudioPCMBuffer& b) {
    Channels out(b.format()->channelCount());
    for (std::uint32_t c = 0; c < out.size(); ++c)
        for (std::size_t i = 0; i < b.frameLength(); ++i) out[c].push_back(BRBufferHelpers::floatChannel(b, c)[i * b.stride()]);
    return out;
}

// Looks for the text anywhere inside a message, so whatever surrounds it does not matter.
bool logged(const OSLogCapture& capture, const std::string& text) {
    for (const auto& m : capture.messages())
        if (m.find(text) != std::string::npos) return true;
    return false;
}
}  // namespace

TEST(BRBufferHelpers, CopyAppendsAndRefusesWhatItCannotTake) {
    OSLogCapture capture;
    // Two of five frames are used. Reading from offset 1 also leaves three frames in the source,
    // so 2, 3, 4 fill the buffer exactly.
    auto into = make({{9, 9}, {8, 8}}, 44100, false, 5);
    auto source = make({{1, 2, 3, 4}, {5, 6, 7, 8}});
    EXPECT_EQ(BRBufferHelpers::copy(*into, *source, 1), 3u);  // only three frames are free
    EXPECT_EQ(samples(*into), (Channels{{9, 9, 2, 3, 4}, {8, 8, 6, 7, 8}}));

    // The buffer is full now, so the same formats no longer help.
    EXPECT_EQ(BRBufferHelpers::copy(*into, *source), 0u);
    EXPECT_TRUE(logged(capture, "AVAudioBuffer copy(from) - no capacity!"));
    // Spare capacity gets this buffer past the fullness check, so the differing channel count is
    // what stops the copy.
    auto mono = make({{0}}, 44100, false, 4);
    EXPECT_EQ(BRBufferHelpers::copy(*mono, *source), 0u);
    EXPECT_TRUE(logged(capture, "AVAudioBuffer copy(from) - formats must match!"));
    auto empty = make({{}, {}});
    // Needs free room as well, or the empty source would be reported as missing capacity.
    auto roomy = make({{}, {}}, 44100, false, 4);
    EXPECT_EQ(BRBufferHelpers::copy(*roomy, *empty), 0u);
    EXPECT_TRUE(logged(capture, "AVAudioBuffer copy(from) - No frames to copy!"));
    EXPECT_EQ(BRBufferHelpers::copy(*roomy, *source, 10), 0u);  // an offset past the end copies nothing

    // Offset 4 equals the length and is refused; offset 3 still yields the last frame.
    EXPECT_FALSE(BRBufferHelpers::copyFrom(*source, 4));
    EXPECT_EQ(samples(*BRBufferHelpers::copyFrom(*source, 3)), (Channels{{4}, {8}}));
    EXPECT_EQ(samples(*BRBufferHelpers::copyTo(*source, 2)), (Channels{{1, 2}, {5, 6}}));
    // Skipping one interleaved stereo frame must skip two samples, one for each channel.
    auto interleaved = make({{1, 2, 3}, {4, 5, 6}}, 44100, true);
    EXPECT_EQ(samples(*BRBufferHelpers::copyFrom(*interleaved, 1)), (Channels{{2, 3}, {5, 6}}));
}

TEST(BRBufferHelpers, ReverseAndNormalize) {
    for (bool interleaved : {false, true}) {
        auto b = make({{1, 2, 3}, {-0.25f, 0.5f, 0}}, 48000, interleaved);
        EXPECT_EQ(samples(*BRBufferHelpers::reverse(*b)), (Channels{{3, 2, 1}, {0, 0.5f, -0.25f}}));
        // The peak of 0.5 gives a gain of 2 for both channels. These values scale without
        // rounding, so they can be compared exactly.
        auto half = make({{0.5f, -0.25f}, {0.125f, 0}}, 48000, interleaved);
        EXPECT_EQ(samples(*BRBufferHelpers::normalize(half)), (Channels{{1, -0.5f}, {0.25f, 0}}));
        EXPECT_EQ(samples(*b), (Channels{{1, 2, 3}, {-0.25f, 0.5f, 0}}));  // the input is untouched
    }
    // Silence comes back as it is, never scaled by 1/0.
    auto silent = make({{0, 0, 0}});
    auto normalized = BRBufferHelpers::normalize(silent);
    // Silence gives a new buffer, unlike the empty input below, which comes back as the same
    // object.
    EXPECT_NE(normalized, silent);
    EXPECT_EQ(samples(*normalized), (Channels{{0, 0, 0}}));

    OSLogCapture capture;
    auto empty = make({{}});
    EXPECT_EQ(BRBufferHelpers::normalize(empty), empty);
    EXPECT_TRUE(logged(capture, "Failed getting peak amplitude, returning original buffer"));
}

TEST(BRBufferHelpers, PeakFindsTheLoudestBlock) {
    // 1024 frames make two blocks of 512. Frame 700 lies in the second, and its negative sample
    // shows that the absolute value counts.
    std::vector<float> left(1024, 0.1f), right(1024, 0.2f);
    right[700] = -0.9f;
    auto b = make({left, right}, 48000);
    auto p = BRBufferHelpers::peak(*b);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->framePosition, 512);
    EXPECT_DOUBLE_EQ(p->time, 512.0 / 48000);
    EXPECT_FLOAT_EQ(p->amplitude, 0.9f);
    EXPECT_DOUBLE_EQ(BRBufferHelpers::peakTime(*b), 512.0 / 48000);

    // Shorter than one block, with the peak on the last frame, so a search over whole blocks alone
    // would miss it.
    std::vector<float> short1(300, 0), short2(300, 0);
    short2[299] = 0.5f;
    auto s = BRBufferHelpers::peak(*make({short1, short2}));
    EXPECT_EQ(s->framePosition, 0);
    EXPECT_FLOAT_EQ(s->amplitude, 0.5f);
    EXPECT_FALSE(BRBufferHelpers::peak(*make({{}})));
    // peakTime turns the missing peak into 0.
    EXPECT_EQ(BRBufferHelpers::peakTime(*make({{}})), 0.0);
}

TEST(BRBufferHelpers, FadesStepOncePerFrameAlongEachCurve) {
    using RT = BRSettings::RampType;
    const double pi = std::numbers::pi;
    struct Case {
        RT type;
        std::vector<double> in;   // gains of frames 0..3 with a 1 s fade-in at 4 Hz
        std::vector<double> out;  // gains of frames 0..3 with a 1 s fade-out
    };
    // One second at 4 Hz spans all four frames, so x runs 0.25, 0.5, 0.75, 1 in both directions.
    // The exponential fade-in thus starts at 0.1^(2 * 0.75) = 0.1^1.5, and the logarithmic
    // fade-out ends at 0.01 instead of 0.
    const Case cases[] = {
        {RT::linear, {0.25, 0.5, 0.75, 1}, {0.75, 0.5, 0.25, 0}},
        {RT::exponential,
         {std::pow(0.1, 1.5), 0.1, std::pow(0.1, 0.5), 1},
         {std::sin(0.75 * pi / 2), std::sin(0.5 * pi / 2), std::sin(0.25 * pi / 2), 0}},
        {RT::logarithmic,
         {std::sin(0.25 * pi / 2), std::sin(0.5 * pi / 2), std::sin(0.75 * pi / 2), 1},
         {std::pow(0.1, 0.5), 0.1, std::pow(0.1, 1.5), 0.01}},
        {RT::sCurve,
         {(1 - std::cos(0.25 * pi)) / 2, 0.5, (1 - std::cos(0.75 * pi)) / 2, 1},
         {(1 - std::cos(0.75 * pi)) / 2, 0.5, (1 - std::cos(0.25 * pi)) / 2, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type.rawValue());
        for (bool interleaved : {false, true}) {
            // With every sample at 1, the output samples are the gains themselves.
            auto ones = make({{1, 1, 1, 1}, {1, 1, 1, 1}}, 4, interleaved);
            auto in = samples(*BRBufferHelpers::fade(ones, 1, 0, c.type, c.type));
            auto out = samples(*BRBufferHelpers::fade(ones, 0, 1, c.type, c.type));
            for (int i = 0; i < 4; ++i) {
                EXPECT_NEAR(in[0][i], c.in[i], 1e-6);
                EXPECT_EQ(in[1][i], in[0][i]);  // both channels of a frame share the gain
                EXPECT_NEAR(out[0][i], c.out[i], 1e-6);
                EXPECT_EQ(out[1][i], out[0][i]);
            }
        }
    }
    // A longer buffer: untouched between the fades, both ends shaped.
    std::vector<float> flat(8, 0.5f);
    // Half a second at 4 Hz is two frames. The fade-in gains are 0.5 and 1, the fade-out gains 0.5
    // and 0, each applied to samples of 0.5.
    auto both = samples(*BRBufferHelpers::fade(make({flat}, 4), 0.5, 0.5, RT::linear, RT::linear));
    EXPECT_EQ(both[0], (std::vector<float>{0.25f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.25f, 0}));

    OSLogCapture capture;
    auto b = make({{1, 1}});
    // Without a fade time the very same buffer is returned.
    EXPECT_EQ(BRBufferHelpers::fade(b, 0, 0), b);
    EXPECT_TRUE(logged(capture, "Error fading buffer, returning original..."));
}
