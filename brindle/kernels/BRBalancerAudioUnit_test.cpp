/*
 * Runs the balancer inside an offline engine with constant inputs, so the expected output level is
 * known exactly, and checks that allocation refuses buses with too few channels. The first test
 * wires a generator defined on the spot into bus 1 and lets the level settle before measuring.
 */
#include "brindle/kernels/BRBalancerAudioUnit.hpp"

#include <gtest/gtest.h>

#include "brindle/internals/BRComponent.hpp"
#include "brindle/testing/BROfflineRig.hpp"

namespace {

TEST(BRBalancerAudioUnitTest, MatchesTheComparatorsLevelAndPassesWhenStopped) {
    const auto desc = BRComponentDescription::mixer("blnc");
    AUAudioUnit::registerSubclass<BRBalancerAudioUnit>(desc, "Local BRBalancer", BRComponentVersion);
    auto node = BROfflineRig::instantiate(desc);
    auto& unit = static_cast<BRBalancerAudioUnit&>(*node->auAudioUnit());
    EXPECT_EQ(node->numberOfInputs(), 2u);
    // The unit starts out playing, so the test balances without calling start().
    EXPECT_TRUE(unit.isPlaying());

    // Signal at 0.8 from the input node on bus 0; a comparator at 0.2 from a second rig input.
    BROfflineRig rig({0.8f, 0.8f}, 512);
    auto comparatorDesc = BRComponentDescription::effect("cmp0");
    // A source with no input: it ignores the pull block and fills each output channel with 0.2.
    struct Constant : AUAudioUnit {
        Constant(const AudioComponentDescription& d, AudioComponentInstantiationOptions o) : AUAudioUnit(d, o) {
            auto f = AVAudioFormat::standard(44100, 2);
            outs = std::make_shared<AUAudioUnitBusArray>(
                this, AUAudioUnitBusType::Output, std::vector<std::shared_ptr<AUAudioUnitBus>>{AUAudioUnitBus::create(f)});
        }
        std::shared_ptr<AUAudioUnitBusArray> outputBusses() override { return outs; }
        AUInternalRenderBlock internalRenderBlock() override {
            return [this](AudioUnitRenderActionFlags*, const AudioTimeStamp*, AUAudioFrameCount n, NSInteger,
                          AudioBufferList* out, const AURenderEvent*, const AURenderPullInputBlock&) {
                for (UInt32 c = 0; c < out->mNumberBuffers; ++c) {
                    // A null mData asks the unit to supply memory. Channel c begins c * 4096
                    // floats in, so a cycle may hold at most 4096 frames before channels overlap.
                    if (!out->mBuffers[c].mData) out->mBuffers[c].mData = memory.data() + c * 4096;
                    out->mBuffers[c].mDataByteSize = n * 4;
                    for (UInt32 i = 0; i < n; ++i) AudioBufferListChannel(out, c)[i] = 0.2f;
                }
                return noErr;
            };
        }
        std::shared_ptr<AUAudioUnitBusArray> outs;
        std::vector<float> memory = std::vector<float>(2 * 4096);
    };
    AUAudioUnit::registerSubclass<Constant>(comparatorDesc, "Constant", 1);
    auto comparator = BROfflineRig::instantiate(comparatorDesc);
    rig.engine->attach(comparator);
    rig.engine->attach(node);
    rig.engine->connect(rig.engine->inputNode(), node, 0, 0, rig.format);
    rig.engine->connect(comparator, node, 0, 1, rig.format);
    rig.engine->connect(node, rig.engine->mainMixerNode(), rig.format);
    rig.engine->start();
    for (int i = 0; i < 40; ++i) rig.render(512);  // about half a second: the level has settled
    // Frame 511 is the last of the final cycle, where the balance has had the longest time to
    // settle.
    EXPECT_NEAR(rig.at(0, 511), 0.2f, 0.01f);
    EXPECT_NEAR(rig.at(1, 511), 0.2f, 0.01f);
    unit.stop();
    EXPECT_FALSE(unit.isPlaying());
    rig.render(512);
    // Exact equality holds because the stopped path copies samples without arithmetic.
    EXPECT_EQ(rig.at(0, 100), 0.8f);
}

TEST(BRBalancerAudioUnitTest, RefusesASignalOrComparatorWithFewerChannelsThanTheOutput) {
    const auto desc = BRComponentDescription::mixer("blnc");
    AUAudioUnit::registerSubclass<BRBalancerAudioUnit>(desc, "Local BRBalancer", BRComponentVersion);
    // Each bus is narrowed to mono in turn with the other left alone, so both halves of the
    // channel check are exercised separately.
    for (int bus : {0, 1}) {
        SCOPED_TRACE(bus);
        auto node = BROfflineRig::instantiate(desc);
        auto unit = node->auAudioUnit();
        (*unit->inputBusses())[bus]->setFormat(AVAudioFormat::standard(44100, 1));
        std::optional<NSError> error;
        EXPECT_FALSE(unit->allocateRenderResourcesAndReturnError(&error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), -10875);
        // A refusal must also leave the unit marked as unallocated, not just return an error.
        EXPECT_FALSE(unit->renderResourcesAllocated());
    }
}

}  // namespace
