// The delay nodes' own members: the ping-pong switch, clearing the delay memory, and where the
// ramp duration goes.
#include "brindle/effects/delay/BRStereoDelay.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "brindle/effects/delay/BRVariableDelay.hpp"
#include "brindle/effects/testing/BREffectTesting.hpp"

namespace {

// A constant source that the test turns on and off between cycles.
class BRSwitchedSource : public AVAudioNode {
public:
    // No input buses, so the node stands at the head of the graph and its render pulls from
    // nothing.
    NSUInteger numberOfInputs() const override { return 0; }
    OSStatus renderBus(const AVAudioRenderPull&, NSUInteger, const AudioTimeStamp&, AUAudioFrameCount frames,
                       AudioBufferList* out) override {
        // Reads level on each render, so a change made between two cycles is heard from the next
        // one on.
        for (UInt32 b = 0; b < out->mNumberBuffers; ++b)
            for (UInt32 i = 0; i < frames; ++i) static_cast<float*>(out->mBuffers[b].mData)[i] = level;
        return noErr;
    }
    float level = 0.25f;
};

using BRDelayNodeTest = BREffectTest;

// Reads the kernel directly after each call, with no render in between, which is possible only
// because the switch isn't ramped.
TEST_F(BRDelayNodeTest, PingPongIsSentAsOneOrZeroOnlyWhenItChanges) {
    auto delay = BRStereoDelay::create(source());
    auto* kernel = delay->unit()->kernel();
    play(delay);
    EXPECT_FALSE(delay->pingPong());
    EXPECT_EQ(kernel->getParameter(3), 0.0f);

    delay->setPingPong(true);
    EXPECT_TRUE(delay->pingPong());
    EXPECT_EQ(delay->pingPongParameter()->value(), 1.0f);
    EXPECT_EQ(kernel->getParameter(3), 1.0f) << "not ramped: the kernel has it at once";

    // The same value again sends nothing: a value placed behind the node's back stays.
    kernel->setParameter(3, 0.0f, true);
    delay->setPingPong(true);
    EXPECT_EQ(kernel->getParameter(3), 0.0f);
    // Switching off changes the node's stored value, so the switch back on counts as a change and
    // is sent. A third call with true alone would have left the kernel at 0.
    delay->setPingPong(false);
    delay->setPingPong(true);
    EXPECT_EQ(kernel->getParameter(3), 1.0f);

    // Created on, it starts on.
    EXPECT_EQ(BRStereoDelay::create(nullptr, 2, 0, 0, 0.5, true)->unit()->kernel()->getParameter(3), 1.0f);
}

struct DelayCase {
    const char* name;
    // A node of 50 ms with feedback that puts out only its echoes.
    std::function<std::shared_ptr<BRKernelNode>(const std::shared_ptr<BRNode>&)> make;
    // clear() belongs to the two concrete classes and not to their base, so each case casts down.
    // The cast holds because a case only gets nodes built by its own make.
    std::function<void(BRKernelNode&)> clear;
    AUParameterAddress rampDurationAddress;
};

// The last number is the first address past the parameters: the stereo delay uses 0 to 3, so 4,
// and the variable delay uses 0 and 1, so 2.
const DelayCase kDelays[] = {
    {"stereo",
     [](const std::shared_ptr<BRNode>& in) { return BRStereoDelay::create(in, 2, 0.05, 0.5, 0.0); },
     [](BRKernelNode& n) { static_cast<BRStereoDelay&>(n).clear(); }, 4},
    {"variable",
     [](const std::shared_ptr<BRNode>& in) { return BRVariableDelay::create(in, 0.05, 0.5); },
     [](BRKernelNode& n) { static_cast<BRVariableDelay&>(n).clear(); }, 2},
};

// Fills the memory, silences the source, clears, and then feeds the same level again. The middle
// check that echoes still ring is what gives the later silence a meaning.
TEST_F(BRDelayNodeTest, ClearSilencesTheEchoesAndLaterInputEchoesAsBefore) {
    for (const auto& c : kDelays) {
        SCOPED_TRACE(c.name);
        auto source = std::make_shared<BRSwitchedSource>();
        auto input = std::make_shared<BRNode>(source, true);
        auto delay = c.make(input);
        play(delay);
        render(8 * kCycle);
        source->level = 0;
        EXPECT_GT(peak(render(2 * kCycle)[0]), 0.05f) << "echoes ring on after the input stops";

        c.clear(*delay);
        EXPECT_TRUE(delay->isStarted());
        auto cleared = render(8 * kCycle);
        // Exact zero is expected: with a silent input and an empty memory there is nothing left to
        // feed back.
        EXPECT_EQ(peak(cleared[0]), 0.0f);
        EXPECT_EQ(peak(cleared[1]), 0.0f);

        // 50 ms = 2205 frames: the echo of new input comes after that and feeds back.
        source->level = 0.25f;
        auto again = render(16 * kCycle);
        for (const auto& channel : again) {
            // Stops at 2200 and the next check starts at 2210, leaving five frames of margin on
            // either side of 2205.
            EXPECT_EQ(peak({channel.begin(), channel.begin() + 2200}), 0.0f);
            // One echo at the source's level reaches only 0.25. With half of it fed back, the next
            // round gives 0.25 + 0.125 = 0.375, so passing 0.3 takes a second echo.
            EXPECT_GT(peak(channel, 2210), 0.3f) << "echoes of echoes add up past the input's level";
        }
        // Index 1 is the feedback in both classes, so one check shows for either that clearing
        // left the parameters alone.
        EXPECT_EQ(delay->value(1), 0.5);

        // Leaves the engine empty for the next case, which builds its own source and delay.
        engine()->stop();
        engine()->disconnectNodeOutput(delay->avAudioUnit());
        delay->detach();
        input->detach();
    }
}

TEST_F(BRDelayNodeTest, TheRampDurationGoesToTheAddressAfterTheParameters) {
    for (const auto& c : kDelays) {
        SCOPED_TRACE(c.name);
        auto delay = c.make(nullptr);
        auto* kernel = delay->unit()->kernel();
        const float before = kernel->getParameter(c.rampDurationAddress);
        delay->setRampDuration(0.02);
        // Guards the next line: had the address held this duration from the start, a send to the
        // wrong place would go unnoticed.
        EXPECT_NE(kernel->getParameter(c.rampDurationAddress), before);
        // 0.02 s at 44100 Hz is 882 frames, and dividing by the rate gives the seconds back.
        EXPECT_FLOAT_EQ(kernel->getParameter(c.rampDurationAddress), 882.0f / 44100.0f);
        // Nothing else moved.
        for (std::size_t i = 0; i < delay->info().parameters.size(); ++i)
            EXPECT_FLOAT_EQ(kernel->getParameter(i), static_cast<float>(delay->value(i))) << i;
    }
}

}  // namespace
