// The sampler and synth kernels render the same samples however a host splits its cycles:
// envelopes, vibratos, glide and ramps move with the frames rendered.
#include <gtest/gtest.h>

#include "brindle/samplers/sampler/BRSampler.hpp"
#include "brindle/samplers/testing/VoiceScenes.hpp"
#include "brindle/testing/BRSplitInvariance.hpp"
#include "platform/audiotoolbox/AudioUnit.hpp"

namespace {

// The sampler node in a graph, with an attack and a release and notes at frames, sent as
// sample-offset events before the first cycle.
BRSplitScene samplerNode() {
    return BRSplitGraphScene(
        [] {
            auto node = BRPolyphonicNode::make<BRSampler>();
            voice_scenes::Tone tone(44100, 1);
            node->loadRawSampleData(tone.descriptor);
            node->buildKeyMap();
            node->setAttackDuration(0.05);
            node->setReleaseDuration(0.1);
            node->setVibratoDepth(0.3);
            return std::shared_ptr<BRNode>(node);
        },
        44100, 2,
        [](const std::shared_ptr<BRNode>& node) {
            const auto unit = std::dynamic_pointer_cast<BRSampler>(node)->avAudioUnit()->audioUnit();
            MusicDeviceMIDIEvent(unit, 0x90, 69, 100, 37);
            MusicDeviceMIDIEvent(unit, 0x90, 76, 100, 3001);
            MusicDeviceMIDIEvent(unit, 0x80, 69, 0, 9003);
            MusicDeviceMIDIEvent(unit, 0x80, 76, 0, 14011);
        });
}

std::vector<BRSplitCase> cases() {
    return {
        {"Sampler", voice_scenes::samplerScene(), 24000},
        {"Synth", voice_scenes::synthScene(), 24000},
        {"SamplerNode", samplerNode(), 22050},
    };
}

class BRVoiceSplit : public BRSplitInvariance {};
TEST_P(BRVoiceSplit, RendersTheSameSamplesInAnyCycles) { BRExpectSplitInvariant(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Voices, BRVoiceSplit, ::testing::ValuesIn(cases()), BRSplitCaseName);

// Blocks shorter than a chunk, off its grid: the envelopes still run at their set speed.
TEST(BRVoiceSplitShort, TenFrameCyclesRenderTheSameSamples) {
    for (const auto& row : cases()) {
        SCOPED_TRACE(row.name);
        const BRSplitFrames whole = BRSplitRenderScene(row.scene, {row.frames});
        BRExpectSplitMatches(row, whole, BRSplitRenderScene(row.scene, br_split::repeating(row.frames, {10})));
    }
}

}  // namespace
