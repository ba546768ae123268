/*
 * Checks the spectrum that BRFFTTap leaves in fftData(). Two tests attach a tap to a sine node,
 * then play and render offline before reading the result; the third mainly calls the tap's block
 * directly with handmade buffers. Results arrive through the main run loop, so it has to run
 * before a test looks: render() sees to that itself, and the direct calls are followed by
 * runUntilIdle().
 */
#include "brindle/tables/taps/BRFFTTap.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "brindle/tables/testing/BRTapTesting.hpp"
#include "platform/foundation/OSLog.hpp"

namespace {
// The result of fromRaw is dereferenced unchecked, so raw must name an existing length: 5 gives 32
// samples, 10 gives 1024 and 12 gives 4096.
BRSettings::BufferLength length(int raw) { return *BRSettings::BufferLength::fromRaw(raw); }

std::size_t strongest(const std::vector<double>& v) {
    return static_cast<std::size_t>(std::max_element(v.begin(), v.end()) - v.begin());
}

class BRFFTTapTest : public BRTapTest {};

TEST_F(BRFFTTapTest, StartsWithHalfTheLengthInZerosAndPeaksAtTheSinesBin) {
    // 2756.25 Hz sits on bin N/16 for every N; 32 samples also runs the short path (ASan watches).
    for (auto [raw, size] : {std::pair{5, 16u}, std::pair{10, 512u}, std::pair{12, 2048u}}) {
        SCOPED_TRACE(raw);
        resetAll();
        auto node = sine(44100.0 / 16, {1.0f, 1.0f});
        auto tap = BRFFTTap::create(node, length(raw));
        EXPECT_EQ(tap->fftData(), std::vector<double>(size, 0.0));
        play(node);
        render(8192);
        ASSERT_EQ(tap->fftData().size(), size);
        // The tap holds N/2 values, so bin N/16 is index size / 8. With 1024 samples, 2756.25 /
        // (44100 / 1024) = 64 = 512 / 8.
        EXPECT_EQ(strongest(tap->fftData()), size / 8);
        EXPECT_NEAR(tap->fftData()[size / 8], 25.0, 0.01);  // the analyser's scale for a full-scale sine
    }
}

TEST_F(BRFFTTapTest, OnlyTheFirst512ValuesEverChange) {
    // Off the bin centre, so the spectrum leaks into every bin.
    auto node = sine(44100.0 * 700.5 / 2048, {1.0f, 1.0f});
    auto wide = BRFFTTap::create(node, length(12));
    play(node);
    render(8192);
    const auto& data = wide->fftData();
    ASSERT_EQ(data.size(), 2048u);
    EXPECT_TRUE(std::all_of(data.begin(), data.begin() + 512, [](double v) { return v > 0; }));
    EXPECT_TRUE(std::all_of(data.begin() + 512, data.end(), [](double v) { return v == 0; }));
}

TEST_F(BRFFTTapTest, AnalysesTheEndOfTheBufferSkipsShortOnesAndLogsOnceGone) {
    auto tap = BRFFTTap::create(sine(1000, {1.0f}), length(10));
    auto block = BRFFTTap::tapBlock(tap, 1024);
    auto make = [](AVAudioFrameCount capacity, double lateBin) {
        auto b = AVAudioPCMBuffer::create(AVAudioFormat::standard(44100, 2), capacity);
        for (AVAudioFrameCount i = 0; i < capacity; ++i) {
            // Adding on the left keeps the unsigned arithmetic from wrapping: at capacity 512,
            // capacity - 1024 would be huge, whereas here all 512 frames get lateBin. At 4096 the
            // switch comes at frame 3072.
            const double bin = i + 1024 >= capacity ? lateBin : 200.0;  // the last 1024 frames differ
            b->floatChannelData()[0][i] = static_cast<float>(std::sin(2 * M_PI * bin * i / 1024));
        }
        b->setFrameLength(capacity);
        return b;
    };
    block(make(4096, 64), nullptr);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(strongest(tap->fftData()), 64u);
    block(make(512, 100), nullptr);  // cannot give 1024 frames: skipped
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(strongest(tap->fftData()), 64u);

    // Released while its tap stays on the node: one line per buffer.
    OSLogCapture log;
    auto node = sine(44100.0 * 32 / 1024, {1.0f, 1.0f});
    BRFFTTap::create(node, length(10)).reset();
    play(node);
    render(4096);
    auto m = log.messages();
    // 4096 frames in tap buffers of 1024 make four lines.
    EXPECT_EQ(std::count_if(m.begin(), m.end(),
                            [](const std::string& s) {
                                return s.find("Unable to create strong reference to self") != std::string::npos;
                            }),
              4);
}

}  // namespace
