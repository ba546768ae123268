/*
 * Builds every listed effect by name, renders a sine through it offline and checks that the output
 * stays finite, then checks how strictly names are matched and how the shared list is sorted.
 * Constructing a manager sorts that list, so the tests that read it create one first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "brindle/effects/testing/BREffectTesting.hpp"
#include "brindle/hosting/BRAudioUnitManager.hpp"

namespace {
class BRInternalEffectsTest : public BREffectTest {};

// Sine through the unit into the main mixer: every sample rendered is a number, and returns the peak.
float renderThrough(const std::shared_ptr<AVAudioUnit>& unit,
                    const std::shared_ptr<AVAudioEngine>& engine, const std::shared_ptr<BRNode>& source) {
    BRManager::connect(source->avAudioUnitOrNode(), unit, 0, 0, BRSettings::audioFormat());
    BRManager::connect(unit, engine->mainMixerNode(), 0, 0, BRSettings::audioFormat());
    engine->start();
    auto buffer = AVAudioPCMBuffer::create(engine->manualRenderingFormat(), 512);
    float top = 0;
    // Eight buffers of 512 frames, 4096 in all, so that trouble which builds up over time can
    // show.
    for (int cycle = 0; cycle < 8; ++cycle) {
        EXPECT_EQ(engine->renderOffline(512, *buffer), AVAudioEngineManualRenderingStatus::success);
        for (int c = 0; c < 2; ++c)
            for (AVAudioFrameCount i = 0; i < 512; ++i) {
                const float v = buffer->floatChannelData()[c][i];
                // Infinity and NaN both come back as NaN, which leaves the caller a single check.
                if (!std::isfinite(v)) return NAN;
                top = std::max(top, std::fabs(v));
            }
    }
    engine->stop();
    return top;
}
}  // namespace

TEST_F(BRInternalEffectsTest, EveryListedNameBuildsAStartedUnitThatRenders) {
    BRAudioUnitManager manager;  // sorts the shared list
    auto names = BRAudioUnitManager::internalAudioUnits();
    names.push_back("BRCompressor");  // built although not listed
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        // Each name has to work as it stands and with the prefix, for example "BRDelay" and "Local
        // BRDelay".
        for (const auto& spelled : {name, "Local " + name}) {
            auto unit = BRAudioUnitManager::createInternalEffect(spelled);
            ASSERT_NE(unit, nullptr) << spelled;
            const auto source = sine(440, 0.5f);
            EXPECT_FALSE(std::isnan(renderThrough(unit, engine(), source))) << spelled;
            // Both nodes leave the engine, so the next effect starts without them.
            BRManager::detach({unit, source->avAudioUnitOrNode()});
        }
    }
}

TEST_F(BRInternalEffectsTest, NamesMustMatchExactly) {
    // The third name loses both prefixes and becomes "BRBRPhaser", which has no entry; case and a
    // trailing space count as differences too.
    for (const char* name : {"brphaser", "BRPHASER", "Local BRLocal BRPhaser", "Phaser", "", "BRPhaser "})
        EXPECT_EQ(BRAudioUnitManager::createInternalEffect(name), nullptr) << name;
}

TEST_F(BRInternalEffectsTest, ManagersSortTheSharedListByCharacterCode) {
    BRAudioUnitManager manager;
    const auto names = BRAudioUnitManager::internalAudioUnits();
    ASSERT_EQ(names.size(), 53u);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
    const auto at = [&](const char* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
    // Each pair first differs where a capital meets a small letter: 'L' (76) sorts before 'i'
    // (105), so "BRPeakLimiter" comes directly before "BRPeakingParametricEqualizerFilter".
    for (auto [first, second] : {std::pair{"BRDynaRageCompressor", "BRDynamicRangeCompressor"},
                                 std::pair{"BRPeakLimiter", "BRPeakingParametricEqualizerFilter"},
                                 std::pair{"BRVariSpeed", "BRVariableDelay"}})
        EXPECT_EQ(at(first) + 1, at(second)) << first;
}
