#include "brindle/tables/taps/BRAmplitudeTap.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "brindle/tables/testing/BRTapTesting.hpp"
#include "platform/foundation/NSException.hpp"
#include "platform/foundation/OSLog.hpp"

namespace {
// 16 whole cycles in a 1024-frame buffer: the RMS of a full-scale sine is exactly 1/√2.
constexpr double kFrequency = 44100.0 * 16 / 1024;
constexpr char kUnattached[] = "The tapped node isn't attached to the engine";

std::size_t countOf(const OSLogCapture& log, const std::string& text) {
    auto m = log.messages();
    return std::count_if(m.begin(), m.end(), [&](const std::string& s) { return s.find(text) != std::string::npos; });
}

class BRAmplitudeTapTest : public BRTapTest {
protected:
    void TearDown() override {
        BRSettings::setChannelCount(2);
        BRTapTest::TearDown();
    }
    // A second tap on the bus is refused by the platform, so installing one tells whether ours is there.
    static bool busHasTap(const std::shared_ptr<BRNode>& node, AVAudioNodeBus bus) {
        try {
            node->avAudioUnitOrNode()->installTap(bus, 256, nullptr, [](auto&, auto&) {});
        } catch (const NSException&) {
            return true;
        }
        node->avAudioUnitOrNode()->removeTap(bus);
        return false;
    }
};

TEST_F(BRAmplitudeTapTest, MeasuresChannelsZeroAndOneOfEachBufferForAnyChannelCount) {
    struct Case {
        AVAudioChannelCount settingsChannels;
        std::vector<float> levels;
        float left, right;
    };
    // Stereo; mono (the tap's format averages the two channels); four channels measure 0 and 1 only.
    const Case cases[] = {
        {2, {1.0f, 0.0f}, 0.70711f, 0.0f},
        {1, {1.0f, 0.0f}, 0.35355f, 0.0f},
        {4, {1.0f, 0.5f}, 0.70711f, 0.35355f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settingsChannels);
        resetAll();
        BRSettings::setChannelCount(c.settingsChannels);
        auto node = sine(kFrequency, c.levels);
        auto tap = BRAmplitudeTap::create(node, 1024);
        EXPECT_FALSE(tap->isStarted());
        EXPECT_EQ(tap->amplitude(), 0.0f);
        BRSettings::setChannelCount(2);  // the graph itself stays stereo
        play(node);
        BRSettings::setChannelCount(c.settingsChannels);
        tap->start();
        render(2048);
        EXPECT_NEAR(tap->leftAmplitude(), c.left, 1e-4);
        EXPECT_NEAR(tap->rightAmplitude(), c.right, 1e-4);
        EXPECT_NEAR(tap->amplitude(), (c.left + c.right) / 2, 1e-4);
        tap->stop();
        EXPECT_EQ(tap->leftAmplitude(), 0.0f);
        EXPECT_FALSE(tap->isStarted());
    }
}

TEST_F(BRAmplitudeTapTest, StartStopAndTheSettersInstallTheTapOnlyWhereTheyShould) {
    OSLogCapture log;
    auto node = sine(kFrequency, {1.0f, 1.0f}, 2);
    play(node);
    auto tap = BRAmplitudeTap::create(node, 1024);
    EXPECT_FALSE(busHasTap(node, 0));

    // stop() when never started still removes what is on the bus.
    node->avAudioUnitOrNode()->installTap(0, 256, nullptr, [](auto&, auto&) {});
    tap->stop();
    EXPECT_FALSE(busHasTap(node, 0));

    tap->start();
    tap->start();  // the second does nothing
    EXPECT_TRUE(busHasTap(node, 0));
    render(1024);
    EXPECT_NEAR(tap->leftAmplitude(), 0.70711f, 1e-4);
    tap->setInput(node);  // the same node: nothing is removed or zeroed
    EXPECT_NEAR(tap->leftAmplitude(), 0.70711f, 1e-4);
    EXPECT_TRUE(busHasTap(node, 0));

    tap->setBus(1);  // moves the tap and starts from 0
    EXPECT_TRUE(tap->isStarted());
    EXPECT_EQ(tap->leftAmplitude(), 0.0f);
    EXPECT_FALSE(busHasTap(node, 0));
    EXPECT_TRUE(busHasTap(node, 1));
    tap->dispose();
    EXPECT_FALSE(busHasTap(node, 1));
    EXPECT_FALSE(tap->input());
    EXPECT_FALSE(tap->isStarted());

    // Stored while stopped; the next start taps that bus.
    tap->setInput(node);
    tap->setBus(0);
    EXPECT_FALSE(busHasTap(node, 0));
    tap->start();
    EXPECT_TRUE(busHasTap(node, 0));
    tap->stop();
    EXPECT_EQ(countOf(log, kUnattached), 0u);
}

TEST_F(BRAmplitudeTapTest, AnUnattachedNodeIsLoggedAndTheTapCountsAsStarted) {
    OSLogCapture log;
    auto loose = std::make_shared<BRNode>(std::make_shared<BRTapSineSource>(kFrequency, std::vector<float>{1.0f}), false);
    auto tap = BRAmplitudeTap::create(loose, 512);
    tap->stop();
    EXPECT_EQ(countOf(log, kUnattached), 1u);
    tap->start();
    EXPECT_EQ(countOf(log, kUnattached), 3u);  // once from the removal, once from the install
    EXPECT_TRUE(tap->isStarted());
    tap->setIsStarted(false);  // only the flag
    EXPECT_EQ(countOf(log, kUnattached), 3u);

    auto empty = BRAmplitudeTap::create(nullptr, 512);
    empty->start();
    EXPECT_FALSE(empty->isStarted());
}

}  // namespace
