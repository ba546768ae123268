/*
 * Renders short programs through a real effect unit fed with a known ramp and compares single
 * samples with hand-computed values. The fixture sets text and formats but leaves allocation to
 * each test, because the text is compiled at allocation and the formats are checked there. The
 * cases cover stereo and mono input, bypass when stopped, register feedback and a channel count
 * mismatch.
 */
#include "brindle/operations/BROperationEffectAudioUnit.hpp"

#include <gtest/gtest.h>

#include "brindle/internals/BRComponent.hpp"
#include "brindle/testing/BRUnitTestHost.hpp"
#include "platform/testing/AllocationCounter.hpp"

namespace {

// Left rises by 0.001 a frame and right is its negative, so frame 100 holds 0.1 and -0.1.
float ramp(std::uint32_t channel, std::uint32_t frame) { return (channel == 0 ? 1.0f : -1.0f) * float(frame) / 1000.0f; }

struct Effect {
    std::shared_ptr<BROperationEffectAudioUnit> unit =
        std::make_shared<BROperationEffectAudioUnit>(BRComponentDescription::effect("cstm"));
    BRUnitTestHost host{2, 512, ramp};
    AudioBufferListPtr out = AudioBufferListCreate(2, 512 * 4);
    AudioTimeStamp ts{};

    explicit Effect(const std::string& program, AVAudioChannelCount channels = 2) {
        ts.mFlags = kAudioTimeStampSampleTimeValid;
        unit->setSporth(program);
        (*unit->inputBusses())[0]->setFormat(AVAudioFormat::standard(44100, channels));
        (*unit->outputBusses())[0]->setFormat(AVAudioFormat::standard(44100, channels));
    }
    // The timestamp stays the same from one call to the next. A failed assertion here leaves only
    // this helper, and the test goes on.
    void render(AUAudioFrameCount frames = 512) {
        AudioUnitRenderActionFlags flags = 0;
        // The list is allocated for two buffers, and a mono unit must be shown only one.
        out->mNumberBuffers = unit->outputBus->format()->channelCount();
        ASSERT_EQ(unit->renderBlock()(&flags, &ts, frames, 0, out.get(), host.pull), noErr);
    }
    float at(std::uint32_t c, std::uint32_t i) const { return BRUnitTestHost::sample(out.get(), c, i); }
};

TEST(BROperationEffectAudioUnitTest, ProcessesBothInputsFromCreationAndPassesThemWhenStopped) {
    // The right-hand product is pushed first and the left one ends on top, where channel 0 is
    // taken from: 0.1 * 0.5 = 0.05 and -0.1 * 0.25 = -0.025 at frame 100.
    Effect e("(15 p) 0.25 * (14 p) 0.5 *");
    EXPECT_TRUE(e.unit->isPlaying());
    ASSERT_TRUE(e.unit->allocateRenderResourcesAndReturnError(nullptr));
    {
        e.host.pulledData.reserve(8);  // the test host's own record of the pull
        AllocationCounter counter;
        e.render();
        EXPECT_EQ(counter.count(), 0u);
    }
    EXPECT_FLOAT_EQ(e.at(0, 100), 0.05f);
    EXPECT_FLOAT_EQ(e.at(1, 100), -0.025f);
    e.unit->stop();
    e.render();
    EXPECT_FLOAT_EQ(e.at(0, 100), 0.1f);
    EXPECT_FLOAT_EQ(e.at(1, 100), -0.1f);
}

TEST(BROperationEffectAudioUnitTest, AMonoEffectWritesTheLeftInputRegisterOnly) {
    // The comparison gives 1 while register 15 is 0, and adding the left sample 0.1 makes 1.1.
    Effect e("(15 p) 0 eq (14 p) +", 1);
    ASSERT_TRUE(e.unit->allocateRenderResourcesAndReturnError(nullptr));
    e.render();
    EXPECT_FLOAT_EQ(e.at(0, 100), 1.1f) << "register 15 stays 0";
}

TEST(BROperationEffectAudioUnitTest, RegistersComeBackAfterEveryFrame) {
    // Register 2 counts frames: it is read, raised by 1 and stored, and the copy left over is
    // doubled for the two outputs. From 0, the frame with index 99 yields 100.
    Effect e("(2 p) 1 + dup 2 pset dup");
    ASSERT_TRUE(e.unit->allocateRenderResourcesAndReturnError(nullptr));
    e.render(100);
    EXPECT_EQ(e.at(0, 99), 100.0f);
    EXPECT_EQ(e.unit->parameters()[2], 100.0f);
}

TEST(BROperationEffectAudioUnitTest, RefusesDifferentInputAndOutputChannelCounts) {
    // Only the input becomes mono and the output keeps two channels, so allocation must fail.
    Effect e("(14 p) dup");
    (*e.unit->inputBusses())[0]->setFormat(AVAudioFormat::standard(44100, 1));
    std::optional<NSError> error;
    EXPECT_FALSE(e.unit->allocateRenderResourcesAndReturnError(&error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), -10875);
    EXPECT_FALSE(e.unit->renderResourcesAllocated());
}

}  // namespace
