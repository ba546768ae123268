/*
 * Drives effect and generator units through their render blocks with a test host, and checks which
 * memory they render into, how they refuse bad sizes and formats, how parameters reach the kernel,
 * and that rendering does not allocate. One test kernel serves both kinds of unit through a shared
 * template, which makes the kernel first and then binds the tree. The last test covers the older
 * unit base, whose tree changes arrive as scheduled events instead of direct kernel calls.
 */
#include "brindle/internals/BRAudioUnitBase.hpp"

#include <gtest/gtest.h>

#include "brindle/internals/AUParameterExt.hpp"
#include "brindle/internals/BRAudioUnit.hpp"
#include "brindle/internals/BRGeneratorAudioUnitBase.hpp"
#include "brindle/testing/BRUnitTestHost.hpp"
#include "platform/foundation/OSLog.hpp"
#include "platform/testing/AllocationCounter.hpp"

namespace {

// Doubles its input (or writes 1 + previous output without input); parameter 0 is stored.
class DoublingKernel : public BRDSPBase {
public:
    void process(std::uint32_t frames, std::uint32_t offset) override {
        for (std::uint32_t c = 0; c < outBufferListPtr->mNumberBuffers; ++c)
            for (std::uint32_t i = offset; i < offset + frames; ++i) {
                float* out = AudioBufferListChannel(outBufferListPtr, c);
                // Doubling shows that the input arrived; adding 1 to what is already in the output
                // shows whether that memory was cleared first.
                out[i] = inBufferListPtr ? AudioBufferListChannel(inBufferListPtr, c)[i] * 2 : out[i] + 1;
            }
        sawInput = inBufferListPtr != nullptr;
    }
    void setParameter(AUParameterAddress, float value, bool immediate) override {
        stored = value;
        lastImmediate = immediate;
    }
    float getParameter(AUParameterAddress) override { return stored; }
    void init(std::int32_t channels, double rate) override {
        BRDSPBase::init(channels, rate);
        ++inits;
    }
    void reset() override { ++resets; }
    void deinit() override { ++deinits; }
    float stored = 0;
    // Starts as true so that a change made through the tree, which passes false, visibly alters
    // it.
    bool lastImmediate = true;
    bool sawInput = false;
    int inits = 0, resets = 0, deinits = 0;
};

// Adds the kernel, a tree with one parameter and a switchable in-place answer to either base. Base
// needs a constructor that takes the description, the options and the clear flag.
template <class Base>
class TestUnit : public Base {
public:
    TestUnit(bool inPlace = false, bool clear = false)
        : Base(AudioComponentDescription{}, 0, clear), inPlace_(inPlace) {
        // The kernel must exist before the tree is set, because setParameterTree captures its
        // pointer. The hook can be reached from here, since TestUnit's own override is already in
        // force in its constructor.
        this->createKernel();
        auto p = AUParameterExt::parameterWithIdentifier("level", "Level", 0, 0, 1, AudioUnitParameterUnit::Generic,
                                                         0xC2000000);
        this->setParameterTree(AUParameterTreeExt::treeWithChildren({p}));
    }
    BRDSPBase* initDSPWithSampleRate(double rate, AVAudioChannelCount channels) override {
        auto* k = new DoublingKernel;
        k->init(static_cast<std::int32_t>(channels), rate);
        return k;
    }
    bool canProcessInPlace() const override { return inPlace_; }
    DoublingKernel* doubling() { return static_cast<DoublingKernel*>(this->kernel()); }

private:
    bool inPlace_;
};

// Both bases take the clear flag third.
class EffectBase : public BRAudioUnitBase {
public:
    EffectBase(const AudioComponentDescription& d, AudioComponentInstantiationOptions o, bool clear)
        : BRAudioUnitBase(d, o, true, clear) {}
};
class EffectUnit : public TestUnit<EffectBase> {
public:
    using TestUnit::TestUnit;
};
class GeneratorBase : public BRGeneratorAudioUnitBase {
public:
    GeneratorBase(const AudioComponentDescription& d, AudioComponentInstantiationOptions o, bool clear)
        : BRGeneratorAudioUnitBase(d, o, clear) {}
};
class GeneratorUnit : public TestUnit<GeneratorBase> {
public:
    using TestUnit::TestUnit;
};

// For indexes below 100 each channel and frame has its own value, so a wrong channel or offset
// shows up: channel 1, frame 5 is 105.
float ramp(std::uint32_t c, std::uint32_t i) { return static_cast<float>(c * 100 + i); }

AUAudioUnitStatus renderOnce(AUAudioUnit& unit, AudioBufferList* out, BRUnitTestHost& host, AUAudioFrameCount n) {
    AudioUnitRenderActionFlags flags = 0;
    AudioTimeStamp ts{};
    ts.mFlags = kAudioTimeStampSampleTimeValid;
    return unit.renderBlock()(&flags, &ts, n, 0, out, host.pull);
}

TEST(BRAudioUnitBaseTest, EffectRendersIntoOwnOrHostMemory) {
    auto unit = std::make_shared<EffectUnit>();
    ASSERT_TRUE(unit->allocateRenderResourcesAndReturnError(nullptr));
    EXPECT_EQ(unit->doubling()->inits, 2);  // factory, then allocation
    EXPECT_EQ(unit->doubling()->resets, 1);
    BRUnitTestHost host(2, 64, ramp);

    // Created without a byte size, the list has null data pointers, so the unit must supply the
    // memory.
    auto bare = AudioBufferListCreate(2);
    ASSERT_EQ(renderOnce(*unit, bare.get(), host, 64), noErr);
    EXPECT_NE(bare->mBuffers[0].mData, host.pulledData[0]);  // not in place
    // Channel 1, frame 5 is pulled as 105 and doubles to 210; 64 frames of 4-byte floats make the
    // 256 bytes checked next.
    EXPECT_EQ(BRUnitTestHost::sample(bare.get(), 1, 5), 210.0f);
    EXPECT_EQ(bare->mBuffers[1].mDataByteSize, 256u);

    auto owned = AudioBufferListCreate(2, 64 * 4);
    void* hostMemory = owned->mBuffers[0].mData;
    // A list that brings its own memory keeps it: 32 frames fit in the 64 it has room for, and
    // frame 31 of channel 0 doubles to 62.
    ASSERT_EQ(renderOnce(*unit, owned.get(), host, 32), noErr);
    EXPECT_EQ(owned->mBuffers[0].mData, hostMemory);
    EXPECT_EQ(BRUnitTestHost::sample(owned.get(), 0, 31), 62.0f);

    unit->deallocateRenderResources();
    EXPECT_EQ(unit->doubling()->deinits, 1);
}

TEST(BRAudioUnitBaseTest, InPlaceUnitRendersIntoItsInputMemory) {
    auto unit = std::make_shared<EffectUnit>(true);
    ASSERT_TRUE(unit->allocateRenderResourcesAndReturnError(nullptr));
    BRUnitTestHost host(2, 64, ramp);
    auto bare = AudioBufferListCreate(2);
    ASSERT_EQ(renderOnce(*unit, bare.get(), host, 48), noErr);
    // With in-place rendering allowed and no host memory, the output points at the pulled input
    // itself; (100 + 47) × 2 gives the 294 below.
    EXPECT_EQ(bare->mBuffers[1].mData, host.pulledData[1]);
    EXPECT_EQ(BRUnitTestHost::sample(bare.get(), 1, 47), 294.0f);
}

TEST(BRAudioUnitBaseTest, GeneratorHasNoInputAndCanClearItsOutput) {
    auto unit = std::make_shared<GeneratorUnit>(false, true);
    EXPECT_FALSE(unit->shouldAllocateInputBus());
    EXPECT_EQ(unit->inputBusses()->count(), 0u);
    ASSERT_TRUE(unit->allocateRenderResourcesAndReturnError(nullptr));
    BRUnitTestHost host(2, 16, ramp);
    auto owned = AudioBufferListCreate(2, 16 * 4);
    // A leftover value: if the output were not cleared, the kernel would add 1 to 41 and leave 42
    // rather than 1.
    AudioBufferListChannel(owned.get(), 0)[3] = 41;
    ASSERT_EQ(renderOnce(*unit, owned.get(), host, 16), noErr);
    EXPECT_EQ(host.pulls, 0);
    EXPECT_FALSE(unit->doubling()->sawInput);
    EXPECT_EQ(BRUnitTestHost::sample(owned.get(), 0, 3), 1.0f);  // cleared before the kernel ran
}

TEST(BRAudioUnitBaseTest, BadHostSizesGiveAnErrorStatus) {
    auto unit = std::make_shared<EffectUnit>();
    // Set before allocation, so that the 129 frames requested below are one too many.
    unit->setMaximumFramesToRender(128);
    ASSERT_TRUE(unit->allocateRenderResourcesAndReturnError(nullptr));
    BRUnitTestHost host(2, 256, ramp);
    AudioUnitRenderActionFlags flags = 0;
    AudioTimeStamp ts{};
    auto internal = unit->internalRenderBlock();  // as a host calling the unit's block straight
    auto two = AudioBufferListCreate(2);
    EXPECT_EQ(internal(&flags, &ts, 129, 0, two.get(), nullptr, host.pull), kAudioUnitErr_TooManyFramesToProcess);
    auto seventeen = AudioBufferListCreate(17);
    EXPECT_NE(internal(&flags, &ts, 16, 0, seventeen.get(), nullptr, host.pull), noErr);
    auto four = AudioBufferListCreate(4);  // more channels than the unit's memory holds
    EXPECT_NE(internal(&flags, &ts, 16, 0, four.get(), nullptr, host.pull), noErr);
    EXPECT_EQ(four->mBuffers[0].mData, nullptr);
    // An empty pull block leaves an effect with no source for its input.
    EXPECT_EQ(internal(&flags, &ts, 16, 0, two.get(), nullptr, AURenderPullInputBlock{}), kAudioUnitErr_NoConnection);
    EXPECT_EQ(host.pulls, 0);
}

TEST(BRAudioUnitBaseTest, MismatchedFormatsRefuseAllocation) {
    auto unit = std::make_shared<EffectUnit>();
    (*unit->inputBusses())[0]->setFormat(AVAudioFormat::standard(44100, 1));
    // Capturing starts before the allocation so that its single log line is caught; the message
    // names the most-derived class, EffectUnit.
    OSLogCapture capture;
    std::optional<NSError> error;
    EXPECT_FALSE(unit->allocateRenderResourcesAndReturnError(&error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), kAudioUnitErr_FormatNotSupported);
    EXPECT_FALSE(unit->renderResourcesAllocated());
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_NE(capture.messages()[0].find("EffectUnit input format must match output format"), std::string::npos);
}

TEST(BRAudioUnitBaseTest, TreeIsBoundToTheKernelAndBypassFollowsIt) {
    auto unit = std::make_shared<EffectUnit>();
    auto p = unit->parameterTree()->parameterWithAddress(0);
    // Goes through the tree's observer, which passes false for immediate; the direct call further
    // down passes true.
    p->setValue(0.25f);
    EXPECT_EQ(unit->doubling()->stored, 0.25f);
    EXPECT_FALSE(unit->doubling()->lastImmediate);
    unit->setParameterImmediatelyWithAddress(0, 0.75f);
    EXPECT_TRUE(unit->doubling()->lastImmediate);
    // The value was set straight on the kernel, so the parameter can show it just by reading back
    // through the provider.
    EXPECT_EQ(p->value(), 0.75f);
    AUValue half = 0.5f;
    EXPECT_EQ(p->stringFromValue(&half), "0.50");
    // A tree that was never bound to a unit prints three decimals, which shows that the
    // two-decimal text comes from the binding.
    auto plain = AUParameterTreeExt::treeWithChildren(
        {AUParameterExt::parameterWithIdentifier("x", "X", 0, 0, 1, AudioUnitParameterUnit::Generic)});
    EXPECT_EQ(plain->parameterWithAddress(0)->stringFromValue(&half), "0.500");

    // Bypassing stops the kernel and ending the bypass starts it, so the two getters must give
    // opposite answers each time.
    unit->setShouldBypassEffect(true);
    EXPECT_TRUE(unit->shouldBypassEffect());
    EXPECT_FALSE(unit->isPlaying());
    unit->setShouldBypassEffect(false);
    EXPECT_FALSE(unit->shouldBypassEffect());
    EXPECT_TRUE(unit->isPlaying());
}

TEST(BRAudioUnitBaseTest, RenderDoesNotAllocate) {
    auto unit = std::make_shared<EffectUnit>();
    ASSERT_TRUE(unit->allocateRenderResourcesAndReturnError(nullptr));
    BRUnitTestHost host(2, 256, ramp);
    auto bare = AudioBufferListCreate(2);
    // A first render runs before counting, so work done just once is not charged to the measured
    // cycles.
    renderOnce(*unit, bare.get(), host, 256);
    // Immediate plus 5 asks for delivery 5 frames into the next cycle, so the first counted render
    // has an event to handle.
    unit->scheduleParameterBlock()(AUEventSampleTimeImmediate + 5, 0, 0, 1.0f);
    AllocationCounter counter;
    for (int i = 0; i < 4; ++i) renderOnce(*unit, bare.get(), host, 256);
    EXPECT_EQ(counter.count(), 0u);
}

// An older unit that reports the events reaching its render block.
class ScheduledUnit : public BRAudioUnit {
public:
    ScheduledUnit() : BRAudioUnit(AudioComponentDescription{}) {
        setParameterTree(AUParameterTreeExt::treeWithChildren(
            {AUParameterExt::parameterWithIdentifier("g", "G", 3, 0, 1, AudioUnitParameterUnit::Generic)}));
    }
    AUInternalRenderBlock internalRenderBlock() override {
        return [this](AudioUnitRenderActionFlags*, const AudioTimeStamp*, AUAudioFrameCount, NSInteger,
                      AudioBufferList*, const AURenderEvent* e, const AURenderPullInputBlock&) {
            // Each event is read as a parameter event, which holds here because the test schedules
            // no other kind.
            for (; e; e = e->head.next) ramps.push_back(e->parameter.rampDurationSampleFrames);
            return noErr;
        };
    }
    std::vector<AUAudioFrameCount> ramps;
};

TEST(BRAudioUnitTest, TreeChangesBecomeRampedEvents) {
    auto unit = std::make_shared<ScheduledUnit>();
    EXPECT_EQ(unit->defaultFormat->sampleRate(), 44100);
    // Allocation installs the scheduling observer, so it must come before the first setValue.
    ASSERT_TRUE(unit->allocateRenderResourcesAndReturnError(nullptr));
    auto p = unit->parameterTree()->parameterWithAddress(3);
    auto out = AudioBufferListCreate(2, 512 * 4);
    AudioTimeStamp ts{};
    auto render = [&] { unit->renderBlock()(nullptr, &ts, 512, 0, out.get(), nullptr); };
    p->setValue(0.5f);
    // A scheduled event reaches the block at the next render, so each change is rendered before
    // the following one is made.
    render();
    unit->setRampDuration(0.0);  // unchanged: nothing rebuilt
    // 0.01 s × 44100 Hz gives 441 samples; the earlier change used the starting duration of 0,
    // hence the 0 that comes first in the list.
    unit->setRampDuration(0.01);
    p->setValue(0.25f);
    render();
    EXPECT_EQ(unit->ramps, (std::vector<AUAudioFrameCount>{0, 441}));
}

}  // namespace
