/*
 * Checks the plots by driving their tap blocks in two ways: called by hand with prepared buffers,
 * where the exact frames can be predicted, and through an engine rendered offline, where the
 * number of updates tells whether a tap is in place. The tap asks for 1024 frames, so a render of
 * 4096 is expected to give four updates. Further cases count allocations during tap work, compare
 * the spectrum with values worked out beforehand, and measure the drawn picture.
 */
#include "brindle/ui/BRNodeOutputPlot.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include "brindle/tables/testing/BRTapTesting.hpp"
#include "platform/coregraphics/CGImage.hpp"
#include "platform/foundation/OSLog.hpp"
#include "platform/testing/AllocationCounter.hpp"
#include "platform/testing/UITestDriver.hpp"

namespace {
// A buffer whose channel 0 holds its frame index: what reaches the plot tells which frames.
std::shared_ptr<AVAudioPCMBuffer> ramp(AVAudioFrameCount capacity, AVAudioFrameCount length) {
    auto b = AVAudioPCMBuffer::create(AVAudioFormat::standard(44100, 2), capacity);
    // Fills the whole capacity, not just the length set below, so that frames read past the valid
    // length would show up as larger numbers instead of passing unnoticed.
    for (AVAudioFrameCount i = 0; i < capacity; ++i) b->floatChannelData()[0][i] = float(i);
    b->setFrameLength(length);
    return b;
}

// Counts the reconnections a notification causes.
struct CountingPlot : BRNodeOutputPlot {
    using BRNodeOutputPlot::BRNodeOutputPlot;
    // Calls start directly instead of made, so the buffer size stays at its default of 1024.
    static std::shared_ptr<CountingPlot> make(const std::shared_ptr<BRNode>& node) {
        auto p = std::make_shared<CountingPlot>(CGRect{0, 0, 100, 50});
        p->start(node);
        return p;
    }
    // reconnect calls pause exactly once, which makes this count the number of reconnections as
    // long as the test itself does not pause the plot or change its node.
    void pause() override {
        ++pauses;
        BRNodeOutputPlot::pause();
    }
    int pauses = 0;
};

class Plots : public BRTapTest {};

// No node is needed, since the block is called by hand. It runs on the test's own thread, so the
// points can be read as soon as it returns.
TEST_F(Plots, TapHandsTheNewestFramesThatArrivedAndLeavesTheBufferAlone) {
    struct Case {
        AVAudioFrameCount capacity, length;
        std::uint32_t bufferSize;
        float first;
        std::size_t count;
    };
    const Case cases[] = {
        {4410, 4410, 1024, 3386, 1024},  // the last 1024 frames
        {4410, 300, 1024, 0, 300},       // a short buffer: what arrived, nothing stale
        {512, 512, 1024, 0, 512},        // capacity below bufferSize: never before the start
        {10000, 10000, 9000, 1808, 8192},  // at most the plot's 8192 points
    };
    auto plot = BRNodeOutputPlot::create(nullptr, {0, 0, 100, 50});
    auto block = BRNodeOutputPlot::tapBlock(plot);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capacity);
        // One block serves all the cases because it reads the buffer size anew on every call.
        plot->setBufferSize(c.bufferSize);
        auto b = ramp(c.capacity, c.length);
        block(b, nullptr);
        EXPECT_EQ(b->frameLength(), c.length);
        const auto& p = plot->points();
        ASSERT_EQ(p.size(), c.count);
        EXPECT_EQ(p.front(), c.first);
        // The ramp rises by one per frame, so the right first value, last value and count together
        // point to one unbroken run: 3386 to 4409 in the first case.
        EXPECT_EQ(p.back(), c.first + float(c.count - 1));
    }

    OSLogCapture log;
    // The only owner of this plot is a temporary that ends with the statement, so the block is
    // left with an expired weak pointer.
    auto gone = BRNodeOutputPlot::tapBlock(BRNodeOutputPlot::create(nullptr, {}));
    gone(ramp(16, 16), nullptr);
    auto m = log.messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_NE(m[0].find("Unable to create strong reference to self"), std::string::npos);
    OSLogCapture quiet;
    BRNodeOutputPlot::tapBlock(BRNodeFFTPlot::create(nullptr, {}))(ramp(16, 16), nullptr);
    EXPECT_TRUE(quiet.messages().empty());
}

TEST_F(Plots, LiveTapFollowsPauseResumeNodeChangesAndNotifications) {
    auto node = sine(441, {0.5f, 0.5f});
    auto plot = BRNodeOutputPlot::create(nullptr, {0, 0, 100, 50});
    // Connected although there is no node: the flag says that set-up has run, and the render below
    // confirms that nothing is delivered.
    EXPECT_TRUE(plot->isConnected());
    play(node);
    render(4096);
    EXPECT_EQ(plot->updateCount(), 0u);
    // Works on a plot that already counts as connected because setNode pauses before it resumes.
    plot->setNode(node);
    render(4096);
    const auto seen = plot->updateCount();
    // 4096 rendered frames in tap buffers of 1024.
    EXPECT_EQ(seen, 4u);
    const auto& p = plot->points();
    ASSERT_EQ(p.size(), 1024u);
    EXPECT_NEAR(*std::max_element(p.begin(), p.end()), 0.5, 1e-3);

    plot->pause();
    EXPECT_TRUE(plot->isNotConnected());
    render(4096);
    EXPECT_EQ(plot->updateCount(), seen);
    plot->resume();
    render(4096);
    EXPECT_EQ(plot->updateCount(), seen + 4);

    // Each live plot reconnects once; the tap still delivers afterwards.
    node->avAudioUnitOrNode()->removeTap(0);
    auto a = CountingPlot::make(node);
    // A plot without a node listens for the notifications as well, which its pause count shows
    // below.
    auto b = CountingPlot::make(nullptr);
    NSNotificationCenter::defaultCenter().post("IAADisconnected");
    EXPECT_EQ(a->pauses, 1);
    EXPECT_EQ(b->pauses, 1);
    const auto before = a->updateCount();
    render(2048);
    EXPECT_EQ(a->updateCount(), before + 2);
    // After this, the next notification must reach a alone; a token left behind by b would still
    // be registered with the centre.
    b.reset();
    NSNotificationCenter::defaultCenter().post("IAAConnected");
    EXPECT_EQ(a->pauses, 2);

    // A freed plot takes its tap with it: the node can be tapped again.
    a.reset();
    EXPECT_NO_THROW(node->avAudioUnitOrNode()->installTap(0, 512, nullptr, [](auto&, auto&) {}));
}

TEST_F(Plots, RollingPlotTapsWith1024AndHandsItsOwnSize) {
    auto node = sine(441, {1.0f, 1.0f});
    play(node);
    auto plot = BRRollingOutputPlot::create({0, 0, 200, 50}, 512);
    EXPECT_EQ(plot->plotType(), AudioPlotType::rolling);
    EXPECT_EQ(plot->backgroundColor(), UIColor::white());
    render(4096);
    EXPECT_EQ(plot->updateCount(), 4u);  // 1024-frame tap buffers
    const auto& levels = plot->points();
    ASSERT_EQ(levels.size(), AudioPlotView::kHistoryLength);
    // A 441 Hz sine at 44100 frames per second has a period of 100 frames, so 512 samples hold
    // 5.12 periods. The incomplete one shifts the RMS slightly away from 0.707, hence the
    // tolerance.
    EXPECT_NEAR(levels.back(), 1 / std::sqrt(2.0), 0.02);  // RMS of the last 512 samples
    auto view = BRRollingOutputPlot::createView(200, 50);
    ASSERT_EQ(view->subviews().size(), 1u);
    EXPECT_EQ(view->subviews()[0]->backgroundColor(), UIColor::black());
    // That second plot found the bus taken; freeing it leaves the first plot's tap alone.
    view.reset();
    render(4096);
    // Four updates from before plus four from this render; had the second plot removed the tap,
    // the count would have stayed at 4.
    EXPECT_EQ(plot->updateCount(), 8u);
}

TEST_F(Plots, TapThreadAndRenderPathAllocateNothing) {
    auto node = sine(441, {0.5f, 0.5f});
    play(node);
    auto plot = BRNodeOutputPlot::create(node, {0, 0, 100, 50});
    auto fft = BRNodeFFTPlot::create(nullptr, {0, 0, 100, 50});
    // A first render outside the counter keeps one-time set-up work out of the measurement.
    render(1024);
    {
        AllocationCounter counter;
        // Eight renders of 512 frames make 4096, enough to fill several tap buffers while the
        // counter runs.
        for (int i = 0; i < 8; ++i) engine_->renderOffline(512, *buffer_);
        EXPECT_EQ(counter.count(), 0u);
    }
    auto outBlock = BRNodeOutputPlot::tapBlock(plot);
    auto fftBlock = BRNodeOutputPlot::tapBlock(fft);
    auto b = ramp(1024, 1024);
    // Starts at 1 so that the check for zero fails if the thread never stores its result.
    std::size_t allocations = 1;
    std::thread tapThread([&] {
        // Made inside the thread, after the allocations that starting a thread may need.
        AllocationCounter counter;
        outBlock(b, nullptr);
        fftBlock(b, nullptr);
        allocations = counter.count();
    });
    tapThread.join();
    EXPECT_EQ(allocations, 0u);
    // Shows that the spectrum path really ran, and did not reach zero allocations by returning
    // early.
    EXPECT_EQ(fft->updateCount(), 1u);
}

TEST_F(Plots, FFTPlotHandsNValuesWithTheSecondHalfZero) {
    const std::uint32_t N = 1024;
    auto plot = BRNodeFFTPlot::create(nullptr, {0, 0, 100, 50}, N);
    ASSERT_NE(plot->fft(), nullptr);  // made at once, even without a node
    auto* analyser = plot->fft();
    auto block = BRNodeOutputPlot::tapBlock(plot);
    // Builds a buffer of exactly N frames, so the block passes all of it to the analyser,
    // beginning at frame 0.
    auto fill = [N](auto f) {
        auto b = AVAudioPCMBuffer::create(AVAudioFormat::standard(44100, 2), N);
        for (std::uint32_t i = 0; i < N; ++i) b->floatChannelData()[0][i] = f(i);
        b->setFrameLength(N);
        return b;
    };
    block(fill([](std::uint32_t) { return 0.5f; }), nullptr);
    auto p = plot->points();
    ASSERT_EQ(p.size(), N);
    // DC 0.5: the packed bin is 2·N·0.5, times 10/(2N) gives 5, squared 25; nothing elsewhere.
    EXPECT_NEAR(p[0], 25.0, 1e-3);
    EXPECT_LT(*std::max_element(p.begin() + 1, p.end()), 1e-6);
    EXPECT_TRUE(std::all_of(p.begin() + N / 2, p.end(), [](float v) { return v == 0; }));

    for (std::uint32_t k : {3u, 100u, 400u}) {
        // k whole cycles fit into N samples, so the energy falls into bin k alone. At amplitude 1
        // the packed bin is N, times 10/(2N) gives 5, squared 25.
        block(fill([k, N](std::uint32_t i) { return float(std::sin(2 * M_PI * k * i / N)); }), nullptr);
        p = plot->points();
        EXPECT_EQ(std::max_element(p.begin(), p.end()) - p.begin(), std::ptrdiff_t(k));
        EXPECT_NEAR(p[k], 25.0, 1e-2);
    }

    // Reconnecting keeps the analyser; a node written later starts the spectrum.
    auto node = sine(44100.0 * 64 / N, {1.0f, 1.0f});
    play(node);
    // The plot has counted as connected since its creation without a node, so this also covers
    // tapping late.
    plot->setNode(node);
    NSNotificationCenter::defaultCenter().post("IAAConnected");
    EXPECT_EQ(plot->fft(), analyser);
    const auto before = plot->updateCount();
    render(4096);
    EXPECT_EQ(plot->updateCount(), before + 4);
    p = plot->points();
    // The frequency chosen above is 2756.25 Hz, which is 64 bins of 44100/1024 Hz each.
    EXPECT_EQ(std::max_element(p.begin(), p.end()) - p.begin(), 64);
}

TEST_F(Plots, PlotRedrawsOncePerRefreshOnlyOnScreenAndShowsTheSineRows) {
    UITestDriver driver({200, 100});
    auto plot = BRNodeOutputPlot::create(nullptr, {0, 0, 200, 100});
    std::vector<float> s(1024);
    // Four full cycles reach both +0.5 and -0.5, which the row check at the end relies on.
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = 0.5f * float(std::sin(2 * M_PI * 4 * i / 1024.0));
    plot->updateBuffer(s.data(), 1024);
    driver.advance(0.1);
    EXPECT_EQ(plot->drawCount(), 0u);  // off screen

    driver.show(std::static_pointer_cast<UIView>(plot));
    driver.advance(0.1);
    const auto drawn = plot->drawCount();
    // Twenty updates with no time passing between them must merge into a single redraw.
    for (int i = 0; i < 20; ++i) plot->updateBuffer(s.data(), 1024);
    driver.advance(1.0 / 60);
    driver.advance(1.0 / 60);
    // Together the two bounds demand exactly one more drawing over two refresh steps, so the
    // second step must not redraw unchanged data.
    EXPECT_LE(plot->drawCount(), drawn + 1);
    EXPECT_GE(plot->drawCount(), drawn + 1);

    // Amplitude 0.5 about the centred axis of a 100-point-high plot: rows 25 to 75.
    auto m = measureContent(*driver.screenshot());
    EXPECT_NEAR(m.extent.origin.y, 25, 1.5);
    EXPECT_NEAR(m.extent.origin.y + m.extent.size.height, 75, 1.5);
    // The white background adds equally to red and green, so the surplus of red comes from the
    // plotted line.
    EXPECT_GT(m.meanRed, m.meanGreen);
}

}  // namespace
