/*
 * Drives a generator unit directly through its render block and compares samples, parameters, log
 * lines and reference counts with what the program should give. A test hands the unit a Sporth
 * text, starts it, renders some frames and reads the two channels, and a new text is heard from
 * the next render. Channel 0, the left one, takes the top of the program's stack and channel 1 the
 * value below, so a text of two values names right before left. Custom words have to be added
 * before the text that calls them.
 */
#include "brindle/operations/BROperationGeneratorAudioUnit.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "brindle/internals/BRComponent.hpp"
#include "brindle/testing/BRUnitTestHost.hpp"
#include "platform/foundation/OSLog.hpp"
#include "platform/soundpipe/testing/sp_measure.hpp"
#include "platform/testing/AllocationCounter.hpp"

namespace {

// A generator unit with render resources, rendered through its render block.
struct Generator {
    std::shared_ptr<BROperationGeneratorAudioUnit> unit =
        std::make_shared<BROperationGeneratorAudioUnit>(BRComponentDescription::generator("cstg"));
    // Room for 512 frames of 4-byte floats per channel, so a direct call of the render block must
    // not ask for more than 512 frames.
    AudioBufferListPtr out = AudioBufferListCreate(2, 512 * 4);
    AudioTimeStamp ts{};
    std::vector<float> left, right;

    explicit Generator(const std::string& program = "") {
        ts.mFlags = kAudioTimeStampSampleTimeValid;
        // An empty text sets no program, which leaves a test free to add its custom words first.
        if (!program.empty()) unit->setSporth(program);
        EXPECT_TRUE(unit->allocateRenderResourcesAndReturnError(nullptr));
    }
    void render(std::size_t n) { BRRenderStereo(*unit, ts, out.get(), n, left, right); }
};

// A word that counts its calls and passes its value on.
std::shared_ptr<BRCustomUgen> counter(std::shared_ptr<std::atomic<int>> calls) {
    // The word pops one float and pushes it back, so the stack keeps its depth and the sine passes
    // unchanged. The cast is to a reference, which reaches the counter without copying the shared
    // pointer.
    return BRCustomUgen::create("count", "f", calls, [](BRCustomUgen&, BRSporthStack& stack, std::any& data) {
        std::any_cast<std::shared_ptr<std::atomic<int>>&>(data)->fetch_add(1, std::memory_order_relaxed);
        stack.pushFloat(stack.popFloat());
    });
}

TEST(BROperationGeneratorAudioUnitTest, PlaysOnlyWhileStarted) {
    auto calls = std::make_shared<std::atomic<int>>(0);
    auto word = counter(calls);
    Generator g;
    g.unit->addCustomUgen(word);
    g.unit->setSporth("440 0.5 sine _count fe dup");
    EXPECT_FALSE(g.unit->isPlaying());
    // Compiling may have run the word already, so calls are counted from here on.
    const int initial = *calls;
    g.render(1024);
    EXPECT_EQ(spm::peak(g.left), 0.0);
    EXPECT_EQ(spm::peak(g.right), 0.0);
    EXPECT_EQ(*calls, initial) << "a stopped generator does not run its program";

    g.unit->start();
    g.render(44100);
    EXPECT_EQ(*calls, initial + 44100) << "once per sample";
    // A sine of amplitude 0.5 has an RMS of 0.5 / sqrt(2), about 0.354.
    EXPECT_NEAR(spm::rms(g.left), 0.5 / std::sqrt(2.0), 0.003);
    EXPECT_EQ(g.left, g.right);
}

TEST(BROperationGeneratorAudioUnitTest, TriggerHoldsItsRegisterForOneCycle) {
    Generator g("(0 p) (1 p)");
    g.unit->start();
    g.unit->setParameters({0.5, 0.25});
    // The raised trigger overrides the 0.5 just set: register 0 reads 1 for all 256 frames, and
    // parameter 0 then ends at 0, not back at 0.5.
    g.unit->trigger(0);
    g.unit->trigger(14);  // ignored
    AudioUnitRenderActionFlags flags = 0;
    ASSERT_EQ(g.unit->renderBlock()(&flags, &g.ts, 256, 0, g.out.get(), {}), noErr);
    for (int i = 0; i < 256; ++i) {
        // Register 1 is pushed last and goes to channel 0, while register 0 lies below it and goes
        // to channel 1.
        ASSERT_EQ(BRUnitTestHost::sample(g.out.get(), 1, i), 1.0f) << i;
        ASSERT_EQ(BRUnitTestHost::sample(g.out.get(), 0, i), 0.25f) << i;
    }
    EXPECT_EQ(g.unit->parameters()[0], 0.0f);
    EXPECT_EQ(g.unit->parameters()[1], 0.25f);
    ASSERT_EQ(g.unit->renderBlock()(&flags, &g.ts, 256, 0, g.out.get(), {}), noErr);
    EXPECT_EQ(BRUnitTestHost::sample(g.out.get(), 1, 0), 0.0f);
}

TEST(BROperationGeneratorAudioUnitTest, ParametersAreReplacedWholeAndProgramWritesComeBack) {
    Generator g("(3 p) (13 p) 0.75 5 pset");
    g.unit->start();
    // Twenty values are given and the first fourteen kept, so register 13, on top of the stack,
    // reads 2.
    g.unit->setParameters(std::vector<double>(20, 2.0));
    g.render(64);
    EXPECT_EQ(g.left.back(), 2.0f);
    // Three values stand for the whole set, so parameters 3 to 13 are set to 0 instead of keeping
    // the 2 from before.
    g.unit->setParameters({1, 1, 1});
    g.render(64);
    EXPECT_EQ(g.left.back(), 0.0f);
    EXPECT_EQ(g.right.back(), 0.0f);
    const auto p = g.unit->parameters();
    ASSERT_EQ(p.size(), 14u);
    EXPECT_EQ(p[2], 1.0f);
    // Each frame first writes the parameter into register 5 and pset then puts 0.75 there, so the
    // copy made after the last frame finds 0.75.
    EXPECT_EQ(p[5], 0.75f) << "pset is read back after the cycle";
    EXPECT_EQ(p[13], 0.0f);
}

TEST(BROperationGeneratorAudioUnitTest, ABadProgramKeepsTheOldOneSounding) {
    Generator g("440 0.5 sine dup");
    g.unit->start();
    g.render(4410);
    OSLogCapture log;
    testing::internal::CaptureStderr();
    g.unit->setSporth("440 0.5 sine nonsense dup");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Did not recompile..."), std::string::npos);
    ASSERT_EQ(log.messages().size(), 1u);
    // "440 0.5 sine " is 13 characters long, which puts the unknown word at column 14.
    EXPECT_NE(log.messages()[0].find("unknown word \"nonsense\" at line 1, column 14"), std::string::npos);
    g.render(44100);
    EXPECT_NEAR(spm::rms(g.left), 0.5 / std::sqrt(2.0), 0.003);

    // The text is compiled during this call but heard from the next render, whose first segment
    // swaps it in.
    g.unit->setSporth("0.25 dup");
    g.render(512);
    EXPECT_EQ(g.left.back(), 0.25f) << "a good one takes over";
    // Too few values: the missing channel reads 0 and the error is counted.
    g.unit->setSporth("0.25");
    g.render(512);
    EXPECT_EQ(g.left.back(), 0.25f);
    EXPECT_EQ(g.right.back(), 0.0f);
    EXPECT_GT(plumber_stack(&g.unit->kernel().plumber)->error, 0);
}

TEST(BROperationGeneratorAudioUnitTest, RenderingAllocatesNothingWhileAnotherThreadRecompiles) {
    Generator g("440 0.5 sine 1000 0.5 moogladder dup");
    g.unit->start();
    std::atomic<bool> done{false};
    std::thread changer([&] {
        // The fourth text does not compile, so 25 of the 100 changes leave the current program in
        // place while the others replace it.
        const char* texts[] = {"220 0.5 sine dup", "1 dmetro 0.5 0.1 delay dup", "440 0.5 sine 1000 0.5 moogladder dup",
                               "bad word"};
        testing::internal::CaptureStderr();
        for (int i = 0; i < 100; ++i) g.unit->setSporth(texts[i % 4]);
        testing::internal::GetCapturedStderr();
        done = true;
    });
    std::size_t allocations = 0;
    // At least 20 rounds of 16 blocks are rendered even if the other thread finishes early, and
    // rendering goes on for as long as that thread is still changing programs.
    for (int round = 0; !done || round < 20; ++round) {
        AllocationCounter count;
        AudioUnitRenderActionFlags flags = 0;
        for (int i = 0; i < 16; ++i) {
            ASSERT_EQ(g.unit->renderBlock()(&flags, &g.ts, 256, 0, g.out.get(), {}), noErr);
            g.ts.mSampleTime += 256;
        }
        allocations += count.count();
    }
    changer.join();
    EXPECT_EQ(allocations, 0u);
    // A NaN or infinity left behind by a swapped filter or delay would show here.
    EXPECT_TRUE(std::isfinite(BRUnitTestHost::sample(g.out.get(), 0, 100)));
}

TEST(BROperationGeneratorAudioUnitTest, EachCallSiteRunsItsOwnDuplicateUntilTheProgramGoes) {
    auto token = std::make_shared<int>(0);
    auto word = BRCustomUgen::create("site", "f", token, [](BRCustomUgen& self, BRSporthStack& stack, std::any&) {
        // The stack object is the duplicate's own, bound to the program's stack.
        EXPECT_NE(self.stack()->stack(), nullptr);
        stack.pushFloat(stack.popFloat() * 2);
    });
    Generator g;
    g.unit->addCustomUgen(word);
    // The first call site yields 2 and the second 6, which ends on top and so goes to the left
    // channel.
    g.unit->setSporth("1 _site fe 3 _site fe");
    g.unit->start();
    g.render(16);
    EXPECT_EQ(g.left.back(), 6.0f);
    EXPECT_EQ(g.right.back(), 2.0f);
    EXPECT_EQ(token.use_count(), 1 + 1 + 2) << "ours, the word's, and one per call site";
    g.unit->setSporth("0 0");
    // This render swaps in the new program, but the old one and its two duplicates stay alive
    // until the next text is set.
    g.render(16);
    g.unit->setSporth("0 0");  // the replaced program is released off the render thread here
    EXPECT_EQ(token.use_count(), 2);

    testing::internal::CaptureStderr();
    // The string lies where the format "f" asks for a float, so the word has to refuse its
    // argument.
    g.unit->setSporth("\"text\" _site fe 0");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Not enough arguments for format 'f' on custom ugen 'site'\n"),
              std::string::npos);
    EXPECT_EQ(customUgenCallback, g.unit->kernel().customUgens[0].function);
    sporth_stack stack;
    char text[] = "x";
    char* p = text;
    sporth_stack_push_string(&stack, &p);
    plumber_data pd;
    pd.mode = PLUMBER_INIT;
    // The callback takes the address of a slot holding the word, the same pointer that
    // registerCustomUgens enters into the function table.
    void* slot = word.get();
    testing::internal::CaptureStderr();
    EXPECT_EQ(customUgenCallback(&pd, &stack, &slot), SPORTH_NOTOK);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(stack.error, 1);
    // A DESTROY pass has to succeed on the same slot even though its INIT pass failed.
    pd.mode = PLUMBER_DESTROY;
    EXPECT_EQ(customUgenCallback(&pd, &stack, &slot), SPORTH_OK);
}

}  // namespace
