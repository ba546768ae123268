/*
 * Runs generator, effect and periodic function nodes inside an engine that renders offline, and
 * checks both the program text their closures yield and the samples that come out. A closure
 * becomes text when its node is created, the text goes to the node's unit, and the engine pulls
 * the output node block by block into left and right. startOffline chooses that node and starts
 * the engine, so it has to come before render. The periodic function test does the same steps by
 * hand, because its engine is started together with the functions.
 */
#include "brindle/operations/BROperationGenerator.hpp"

#include <gtest/gtest.h>

#include "brindle/operations/BROperationEffect.hpp"
#include "brindle/operations/BRPeriodicFunction.hpp"
#include "brindle/testing/BRGraphTesting.hpp"
#include "platform/foundation/OSLog.hpp"
#include "platform/soundpipe/testing/sp_measure.hpp"

namespace {

// Matches part of a message, so the expected text may stand anywhere within a longer log line.
bool logged(const OSLogCapture& capture, const std::string& text) {
    for (const auto& m : capture.messages())
        if (m.find(text) != std::string::npos) return true;
    return false;
}

// Offline rendering of whatever the manager's output is, `seconds` at a time, the main loop pumped.
class BROperationNodeTest : public BRGraphTest {
protected:
    void startOffline(const std::shared_ptr<BRNode>& output) {
        BRManager::setOutput(output);
        // The engine accepts manual rendering only while it is stopped, hence before start. 4096
        // is the largest block it may then be asked for, and render keeps to it.
        engine()->enableManualRenderingMode(AVAudioEngineManualRenderingMode::offline, BRSettings::audioFormat(), 4096);
        engine()->start();
    }
    static std::shared_ptr<AVAudioEngine> engine() { return BRManager::engine(); }
    // Replaces left and right, so they hold the latest call only. At 44100 frames a second, 0.5 s
    // is 22050 frames: five blocks of 4096 and one of 1570.
    void render(double seconds) {
        auto buffer = AVAudioPCMBuffer::create(engine()->manualRenderingFormat(), 4096);
        left.clear();
        right.clear();
        for (auto n = static_cast<std::size_t>(seconds * 44100); n > 0;) {
            const auto frames = static_cast<AUAudioFrameCount>(std::min<std::size_t>(n, 4096));
            engine()->renderOffline(frames, *buffer);
            left.insert(left.end(), buffer->floatChannelData()[0], buffer->floatChannelData()[0] + frames);
            right.insert(right.end(), buffer->floatChannelData()[1], buffer->floatChannelData()[1] + frames);
            // Work posted to the main loop runs here between blocks, since nothing else in the
            // fixture turns that loop.
            RunLoop::main().runUntilIdle();
            n -= frames;
        }
    }
    spm::Signal left, right;
};

TEST_F(BROperationNodeTest, ProgramsOfOperationClosures) {
    auto mono = BROperationGenerator::create([](const BROperationParameters&) { return BROperation::sineWave(440.0, 0.5); });
    // A mono result is followed by dup, so both output channels find a value on the stack.
    EXPECT_EQ(mono->sporth(), " \n440.0 0.5 sine  \n dup ");
    EXPECT_EQ(mono->internalAU()->componentName(), "Local BROperationGenerator");
    EXPECT_FALSE(mono->isStarted());

    auto stereo = BROperationGenerator::create(
        [](const BROperationParameters& p) { return BROperation::sineWave(p[1], 1)->pan(p[2]); });
    // The two parameters and the sine take three slots, hence three zeros in the table. pan leaves
    // right on top, and the closing swap brings left up for channel 0.
    EXPECT_EQ(stereo->sporth(), "\"br\" \"0 0 0 \" gen_vals \n \n(1 p)  0 \"br\" tset\n \n0 \"br\" tget 1 sine  1 \"br\" tset\n"
                                " \n(2 p)  2 \"br\" tset\n \n1 \"br\" tget 2 \"br\" tget pan  \n swap ");

    auto one = BROperationGenerator::create(1, [](const BROperationParameters&) {
        return std::vector<std::shared_ptr<BROperation>>{BROperation::sineWave(440.0, 0.5)};
    });
    // With a single channel the one value is enough and no dup is added.
    EXPECT_EQ(one->sporth(), " \n440.0 0.5 sine  \n");
    auto two = BROperationGenerator::create(2, [](const BROperationParameters&) {
        return std::vector<std::shared_ptr<BROperation>>{BROperation::sineWave(440, 1), BROperation::whiteNoise(1)};
    });
    // The list is written last operation first, so the sine, meant for channel 0, ends on top of
    // the stack.
    EXPECT_EQ(two->sporth(), " \n1 noise  \n  \n440 1 sine  \n");

    OSLogCapture capture;
    // One operation for two channels is refused: the program stays empty and an error is logged. A
    // closure that returns null ends the same way, which makes two messages.
    auto tooFew = BROperationGenerator::create(2, [](const BROperationParameters&) {
        return std::vector<std::shared_ptr<BROperation>>{BROperation::sineWave(440, 1)};
    });
    EXPECT_EQ(tooFew->sporth(), "");
    auto nothing = BROperationGenerator::create([](const BROperationParameters&) { return nullptr; });
    EXPECT_EQ(nothing->sporth(), "");
    EXPECT_EQ(capture.messages().size(), 2u);
    EXPECT_TRUE(logged(capture, "Operation initialization failed."));

    // Created with no program at all, the node has no unit, so start has nothing to start and
    // isStarted stays false.
    auto empty = BROperationGenerator::create();
    EXPECT_FALSE(empty->internalAU());
    EXPECT_TRUE(empty->parameters().empty());
    empty->start();
    EXPECT_FALSE(empty->isStarted());
}

TEST_F(BROperationNodeTest, ANewProgramStartsTheGeneratorAndABadOneKeepsTheOldSounding) {
    auto g = BROperationGenerator::create("440 0.5 sine dup");
    startOffline(g);
    render(0.1);
    EXPECT_EQ(spm::peak(left), 0.0) << "stopped";
    // Setting the same text again is enough to start the node; start is not called in this test.
    g->setSporth("440 0.5 sine dup");
    EXPECT_TRUE(g->isStarted());
    render(0.5);
    EXPECT_NEAR(spm::rms(left), 0.354, 0.01);
    EXPECT_NEAR(spm::peakFrequency(left, 44100), 440, 3);

    OSLogCapture capture;
    testing::internal::CaptureStderr();
    // The first sine uses both numbers and leaves one value, so the second sine lacks an argument
    // and the text is turned down.
    g->setSporth("440 0.5 sine sine");
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(logged(capture, "too few arguments for \"sine\""));
    render(0.5);
    EXPECT_NEAR(spm::rms(left), 0.354, 0.01);
    EXPECT_EQ(left, right);
    EXPECT_EQ(g->parameters().size(), 14u);
}

TEST_F(BROperationNodeTest, RestartsAddTheCustomWordsAgain) {
    auto word = BRCustomUgen::create("pass", "f", {}, [](BRCustomUgen&, BRSporthStack& s, std::any&) { s.pushFloat(s.popFloat()); });
    auto g = BROperationGenerator::create("0.5 _pass fe dup", {word});
    EXPECT_EQ(g->internalAU()->kernel().customUgens.size(), 1u);
    g->restart();
    g->restart();
    // Creation adds the word once and each of the two restarts adds it again. The repeated entries
    // share one name and one word, and the program still yields 0.5.
    EXPECT_EQ(g->internalAU()->kernel().customUgens.size(), 3u);
    EXPECT_TRUE(g->isStarted());
    startOffline(g);
    render(0.01);
    EXPECT_EQ(left.back(), 0.5f);
}

TEST_F(BROperationNodeTest, TheKickSoundsWhenTriggered) {
    auto kick = BROperationGenerator::create([](const BROperationParameters&) {
        const auto t = BROperation::trigger();
        // One trigger drives both lines: the pitch falls from 120 to 40 Hz in 0.03 s and the level
        // from 1 to 0 in 0.3 s.
        return BROperation::sineWave(BROperation::lineSegment(t, 120, 40, 0.03), BROperation::lineSegment(t, 1, 0, 0.3));
    });
    startOffline(kick);
    kick->start();
    render(0.5);
    EXPECT_LT(spm::peak(left, 22050), 1e-6) << "silent once its line has run down";
    kick->trigger(0);
    render(0.5);
    // The trigger holds its register for the whole 4096-frame cycle, so the envelope starts after it.
    EXPECT_GT(spm::peak(left, 4096, 6000), 0.5);
    // The 0.3 s line lasts 13230 frames, so this point lies 70 frames past its end.
    EXPECT_LT(spm::peak(left, 4096 + 13300), 1e-6);
}

TEST_F(BROperationNodeTest, TheEffectProcessesItsInputFromCreation) {
    // The last value goes to the left, so the source plays 0.5 on the left and 0.25 on the right.
    // The different values let a swapped channel show.
    auto source = BROperationGenerator::create("0.25 0.5");
    source->start();
    auto through = BROperationEffect::create(source, [](const std::shared_ptr<BRStereoOperation>& in, const BROperationParameters&) {
        return in;
    });
    // Registers 14 and 15 carry the left and right input. The swap puts left on top again, so the
    // effect passes its input without exchanging the channels.
    EXPECT_EQ(through->internalAU()->kernel().sporthText, "\"br\" \"\" gen_vals \n \n((14 p) (15 p)) \n swap ");
    EXPECT_TRUE(through->isStarted());
    auto halved = BROperationEffect::create(through, [](const std::shared_ptr<BRStereoOperation>&, const BROperationParameters&) {
        return BROperation::leftInput()->scaledBy(0.5);
    });
    EXPECT_EQ(halved->internalAU()->kernel().sporthText,
              "\"br\" \"0 \" gen_vals \n \n(14 p)  0 \"br\" tset\n \n0 \"br\" tget 0.5 *  \n dup ");
    startOffline(halved);
    render(0.05);
    // Only the left input is used: 0.5 times 0.5 gives 0.25, and dup sends it to both sides.
    EXPECT_EQ(left.back(), 0.25f);
    EXPECT_EQ(right.back(), 0.25f);
    halved->stop();
    render(0.05);
    EXPECT_EQ(left.back(), 0.5f) << "stopped, it passes its input, left and right in place";
    EXPECT_EQ(right.back(), 0.25f);

    OSLogCapture capture;
    // Two channels are asked for and no operation is returned, so an error is logged. The node
    // still gets its unit, but with no input it has no connection points.
    auto unconnected = BROperationEffect::create(nullptr, 2, [](const auto&, const auto&) {
        return std::vector<std::shared_ptr<BROperation>>{};
    });
    EXPECT_TRUE(logged(capture, "Initialization failed."));
    EXPECT_TRUE(unconnected->connectionPoints().empty());
    EXPECT_EQ(unconnected->internalAU()->componentName(), "Local BROperationEffect");
}

TEST_F(BROperationNodeTest, PeriodicFunctionsCallTheirHandlerOncePerPeriodWhileStarted) {
    int calls = 0;
    auto f = BRPeriodicFunction::create(0.5, [&] { ++calls; });
    // The metronome calls the handler's word at each tick, and the two zeros keep both output
    // channels silent.
    EXPECT_EQ(f->sporth(), "0.5 dmetro (_triggerFunction fe) 0 0");
    // A frequency of 4 Hz is stored as its period, 1 / 4 = 0.25 s.
    EXPECT_EQ(BRPeriodicFunction::createFrequency(4, [] {})->duration(), 0.25);
    int stoppedCalls = 0;
    auto stopped = BRPeriodicFunction::create(0.1, [&] { ++stoppedCalls; });

    BRManager::setOutput(source(0));
    engine()->enableManualRenderingMode(AVAudioEngineManualRenderingMode::offline, BRSettings::audioFormat(), 4096);
    f->start();
    // Both functions are handed over, but only f has been started, so the other one must not call
    // its handler.
    BRManager::startWithPeriodicFunctions({f, stopped});
    render(2.0);
    // Four periods of 0.5 s fit into the 2 s rendered, with one call for each.
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(stoppedCalls, 0);
    EXPECT_EQ(spm::peak(left), 0.0);
}

}  // namespace
