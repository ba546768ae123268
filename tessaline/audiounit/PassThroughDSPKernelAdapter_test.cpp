/*
 * Drives the adapter's render block as a host would and compares the output with a known input
 * ramp. The rig holds the adapter, a pull block that writes the ramp, and two output channels
 * prefilled with -1, so a sample nobody wrote can be told from a copied one. Each test allocates
 * render resources before it renders, after making its changes to limits or formats.
 */
#include "tessaline/audiounit/PassThroughDSPKernelAdapter.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "platform/audiotoolbox/AUParameterTree.hpp"

namespace {
// Input sample i of channel c is c * 1000 + i.
struct PassThroughRig {
    PassThroughDSPKernelAdapter adapter;
    AURenderPullInputBlock pull = [](AudioUnitRenderActionFlags*, const AudioTimeStamp*, AUAudioFrameCount frames,
                                     NSInteger, AudioBufferList* in) -> AUAudioUnitStatus {
        // The step of 1000 exposes swapped channels: sample 5 is 5 in channel 0 and 1005 in
        // channel 1.
        for (UInt32 c = 0; c < in->mNumberBuffers; ++c)
            for (UInt32 i = 0; i < frames; ++i) AudioBufferListChannel(in, c)[i] = float(c * 1000 + i);
        return noErr;
    };
    // 1024 samples per channel is the largest render these buffers can take.
    std::vector<std::vector<float>> memory{std::vector<float>(1024, -1.0f), std::vector<float>(1024, -1.0f)};
    AudioBufferListPtr out = AudioBufferListCreate(2);

    // Without memory the buffers keep the null data the render block looks for before lending its
    // own.
    explicit PassThroughRig(bool withMemory = true) {
        if (withMemory)
            for (UInt32 c = 0; c < 2; ++c) out->mBuffers[c].mData = memory[c].data();
    }
    AUAudioUnitStatus render(AUAudioFrameCount frames, bool withPull = true) {
        AudioUnitRenderActionFlags flags = 0;
        AudioTimeStamp ts{};
        ts.mSampleTime = 0;
        ts.mFlags = kAudioTimeStampSampleTimeValid;
        // An empty block stands for a host with no input connected.
        static const AURenderPullInputBlock none;
        return adapter.internalRenderBlock()(&flags, &ts, frames, 0, out.get(), nullptr, withPull ? pull : none);
    }
    bool outputEqualsInput(AUAudioFrameCount frames, UInt32 channels = 2) const {
        for (UInt32 c = 0; c < channels; ++c)
            for (UInt32 i = 0; i < frames; ++i)
                if (AudioBufferListChannel(out.get(), c)[i] != float(c * 1000 + i)) return false;
        return true;
    }
};
}  // namespace

TEST(PassThroughDSPKernelAdapter, RefusesTooManyFramesAndAMissingInputLeavingBuffersAlone) {
    PassThroughRig rig;
    rig.adapter.allocateRenderResources();
    // 513 is one above the kernel's default limit of 512. The -1 check below covers both refusals,
    // and the last render shows that the adapter still works after them.
    EXPECT_EQ(rig.render(513), kAudioUnitErr_TooManyFramesToProcess);
    EXPECT_EQ(rig.render(512, false), kAudioUnitErr_NoConnection);
    for (const auto& channel : rig.memory)
        for (float v : channel) ASSERT_EQ(v, -1.0f);
    EXPECT_EQ(rig.render(512), noErr);
    EXPECT_TRUE(rig.outputEqualsInput(512));
}

TEST(PassThroughDSPKernelAdapter, OutputEqualsInputBypassedOrNotAndParametersReadZero) {
    for (bool bypass : {false, true}) {
        SCOPED_TRACE(bypass ? "bypassed" : "processing");
        PassThroughRig rig;
        rig.adapter.setShouldBypassEffect(bypass);
        // Raised before allocation, so the input bus gets room for 1024 frames.
        rig.adapter.setMaximumFramesToRender(1024);
        rig.adapter.allocateRenderResources();
        ASSERT_EQ(rig.render(1024), noErr);
        EXPECT_TRUE(rig.outputEqualsInput(1024));
        EXPECT_EQ(rig.adapter.shouldBypassEffect(), bypass);
    }
    PassThroughRig rig;
    auto param = AUParameterTree::createParameter("one", "One", 7, 0, 1, AudioUnitParameterUnit::Generic, std::nullopt,
                                                  0, {}, {});
    rig.adapter.setParameter(*param, 0.75f);
    EXPECT_EQ(rig.adapter.valueForParameter(*param), 0.0f);
}

TEST(PassThroughDSPKernelAdapter, OutputsWithoutMemoryPointAtTheInput) {
    PassThroughRig rig(false);
    rig.adapter.allocateRenderResources();
    ASSERT_EQ(rig.render(256), noErr);
    auto* input = rig.adapter.kernel().inBufferListPtr;
    ASSERT_NE(input, nullptr);
    // Comparing pointers, not samples, shows that the memory was lent and not copied.
    for (UInt32 c = 0; c < 2; ++c) EXPECT_EQ(rig.out->mBuffers[c].mData, input->mBuffers[c].mData);
    EXPECT_TRUE(rig.outputEqualsInput(256));
}

TEST(PassThroughDSPKernelAdapter, OneInputBufferUnderAStereoOutputReadsNoFurther) {
    PassThroughRig rig;
    // The input turns mono while the output stays stereo, so chanCount is 2 but the kernel copies
    // min(2, 1) = 1 channel.
    rig.adapter.inputBus()->setFormat(AVAudioFormat::standard(44100, 1));
    rig.adapter.allocateRenderResources();
    EXPECT_EQ(rig.adapter.kernel().chanCount, 2);
    ASSERT_EQ(rig.render(128), noErr);
    EXPECT_TRUE(rig.outputEqualsInput(128, 1));
    EXPECT_EQ(rig.memory[1][0], -1.0f);  // the second output has no input to copy
}
