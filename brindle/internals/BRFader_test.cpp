/*
 * Tests the fader as a node in a running graph, from property setters and automation down to
 * rendered samples. The fixture puts it between a constant stereo source and the engine's output,
 * and renders offline in fixed cycles. Tests that only look at properties or lifetime create a
 * fader without that chain.
 */
#include "brindle/internals/BRFader.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "brindle/testing/BRGraphTesting.hpp"
#include "platform/avfoundation/AVAudioPCMBuffer.hpp"
#include "platform/foundation/OSLog.hpp"
#include "platform/testing/AllocationCounter.hpp"

namespace {

// Left 1.0, right 0.5 on every frame.
class StereoDC : public AVAudioNode {
public:
    // No inputs makes this node a source: renderBus ignores the pull callback and fills the
    // buffers itself, one per channel.
    NSUInteger numberOfInputs() const override { return 0; }
    OSStatus renderBus(const AVAudioRenderPull&, NSUInteger, const AudioTimeStamp&, AUAudioFrameCount frames,
                       AudioBufferList* out) override {
        for (UInt32 b = 0; b < out->mNumberBuffers; ++b) {
            auto* data = static_cast<float*>(out->mBuffers[b].mData);
            for (UInt32 i = 0; i < frames; ++i) data[i] = b == 0 ? 1.0f : 0.5f;
        }
        return noErr;
    }
};

class BRFaderTest : public BRGraphTest {
protected:
    static constexpr AVAudioFrameCount kFrames = 512;

    // source → fader → output, rendered offline through the holder's engine.
    std::shared_ptr<BRFader> build(double gain = 1) {
        auto source = std::make_shared<BRNode>(std::make_shared<StereoDC>(), true);
        auto fader = BRFader::create(source, gain);
        BRManager::setOutput(fader);
        auto engine = BRManager::engine();
        // Manual rendering has to be enabled while the engine is stopped, so it comes before
        // start().
        engine->enableManualRenderingMode(AVAudioEngineManualRenderingMode::offline, BRSettings::audioFormat(), kFrames);
        engine->start();
        // Allocated once in the engine's rendering format and reused for each cycle, which keeps
        // this buffer out of the allocation count taken later.
        buffer = AVAudioPCMBuffer::create(engine->manualRenderingFormat(), kFrames);
        return fader;
    }
    void render(int cycles) {
        for (int i = 0; i < cycles; ++i) BRManager::engine()->renderOffline(kFrames, *buffer);
    }
    // Reads the latest cycle only, since each render overwrites the buffer. Frame numbers
    // therefore restart at 0 with every cycle.
    float at(int channel, AVAudioFrameCount frame) const { return buffer->floatChannelData()[channel][frame]; }

    std::shared_ptr<AVAudioPCMBuffer> buffer;
};

TEST_F(BRFaderTest, GainFlipMonoAndBypassOnDC) {
    struct Case {
        const char* name;
        double gain;
        std::function<void(BRFader&)> change;
        float left, right;
    };
    // Expected values follow from the input of 1.0 and 0.5. Mono gives (1 + 0.5) / 2 = 0.75 on
    // both sides, and -6 dB scales the pair by 0.501187.
    const Case cases[] = {
        {"constructed at 0.5", 0.5, [](BRFader&) {}, 0.5f, 0.25f},
        {"gain set to 0.5, ramped", 1, [](BRFader& f) { f.setGain(0.5); }, 0.5f, 0.25f},
        {"channel gains", 1, [](BRFader& f) { f.setLeftGain(2); f.setRightGain(0); }, 2.0f, 0.0f},
        {"flip", 1, [](BRFader& f) { f.setFlipStereo(true); }, 0.5f, 1.0f},
        {"mono", 1, [](BRFader& f) { f.setMixToMono(true); }, 0.75f, 0.75f},
        {"-6 dB", 1, [](BRFader& f) { f.setDB(-6); }, 0.501187f, 0.250594f},
        {"stopped: the input", 0.5, [](BRFader& f) { f.stop(); }, 1.0f, 0.5f},
        {"started again", 0.5, [](BRFader& f) { f.stop(); f.start(); }, 0.5f, 0.25f},
    };
    for (const auto& c : cases) {
        // Clears the shared manager state, so that a case doesn't inherit the graph of the one
        // before.
        resetAll();
        auto fader = build(c.gain);
        c.change(*fader);
        // Three cycles are 1536 frames, so the last frame is read after the ramp has settled.
        render(3);  // past the 1024-sample dezipper
        EXPECT_NEAR(at(0, kFrames - 1), c.left, 1e-5) << c.name;
        EXPECT_NEAR(at(1, kFrames - 1), c.right, 1e-5) << c.name;
    }
}

TEST_F(BRFaderTest, PropertiesMirrorTheUnitsParameters) {
    auto fader = BRFader::create(nullptr, 0.5, 2, 0.25, 10);
    ASSERT_TRUE(fader->internalAU());
    EXPECT_EQ(fader->gain(), 0.5);
    EXPECT_EQ(fader->leftGain(), 0.5);
    EXPECT_EQ(fader->rightGain(), 0.5);
    // The one constructor gain reaches both channel parameters.
    EXPECT_EQ(fader->internalAU()->parameterWithAddress(0), 0.5f);
    EXPECT_EQ(fader->internalAU()->parameterWithAddress(1), 0.5f);
    EXPECT_EQ(fader->internalAU()->parameterWithAddress(2), 2.0f);
    EXPECT_TRUE(fader->isStarted());
    EXPECT_EQ(fader->internalAU()->componentName(), "Local BRFader");

    fader->setGain(1);
    EXPECT_EQ(fader->dB(), 0);
    EXPECT_EQ(fader->leftGain(), 0.5);  // the channel values stay
    fader->setDB(-6);
    EXPECT_NEAR(fader->gain(), 0.501187, 1e-6);
    fader->setFlipStereo(true);
    // The parameter object and the unit must report the same value, whichever path the setter
    // took.
    EXPECT_EQ(fader->flipStereoParameter()->value(), 1.0f);
    EXPECT_EQ(fader->internalAU()->parameterWithAddress(5), 1.0f);
    fader->stop();
    EXPECT_FALSE(fader->isStarted());
}

TEST_F(BRFaderTest, AutomationPointsFadeOnTheirSample) {
    auto fader = build();
    // The trailing 2.0 is the taper; skew and offset are left out, so three points are queued
    // instead of five.
    fader->addAutomationPoint(0, 1000, 0, 4410, 2.0);
    auto points = fader->parameterAutomation()->points();
    ASSERT_EQ(points.size(), 3u);  // the curve before the gains that use it
    EXPECT_EQ(points[0].address, 2u);
    EXPECT_EQ(points[0].value, 2.0f);
    EXPECT_EQ(points[1].address, 0u);
    EXPECT_EQ(points[2].address, 1u);
    EXPECT_EQ(points[2].rampDuration, 4410u);
    fader->stopAutomation();

    fader->addAutomationPoint(0, 1000, 0, 0);  // a step down at sample 1000
    // With no start time given, positions count from the first frame rendered below.
    fader->startAutomation(nullptr, nullptr);
    {
        AllocationCounter counter;
        render(1);
        EXPECT_EQ(at(0, 511), 1.0f);
        render(1);
        EXPECT_EQ(counter.count(), 0u);
    }
    // The second cycle holds samples 512 to 1023, so sample 1000 is at index 488. Index 487 is the
    // last frame at full gain.
    EXPECT_EQ(at(0, 1000 - 513), 1.0f);
    EXPECT_EQ(at(0, 1000 - 512), 0.0f);
    EXPECT_EQ(at(1, 1000 - 512), 0.0f);
}

TEST_F(BRFaderTest, DetachLeavesTheEngineAndReleasesTheAutomation) {
    // Declared outside the inner block so it is still capturing when the fader is destroyed at the
    // block's end, which is when the destructor logs its line.
    OSLogCapture capture;
    {
        auto fader = BRFader::create();
        ASSERT_TRUE(fader->avAudioUnit()->engine());
        fader->detach();
        EXPECT_FALSE(fader->avAudioUnit()->engine());
        EXPECT_FALSE(fader->parameterAutomation());
        fader->detach();  // not in an engine: nothing more to do
    }
    bool logged = false;
    // Other messages may be captured too, so one match anywhere is enough.
    for (const auto& m : capture.messages()) logged = logged || m.find("* { BRFader }") != std::string::npos;
    EXPECT_TRUE(logged);
}

}  // namespace
