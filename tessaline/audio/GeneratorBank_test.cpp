/*
 * Plays notes through a whole instrument's generator bank and checks what leaves it. Where exact
 * events matter, a recorder takes the place of the layers' units and the sent lines are compared.
 * Elsewhere audio is rendered and measured for onset, smoothness, level and pitch. Sound changes
 * go in as parameter values, after which both the layer's stored definition and its output are
 * examined, since a failed load has to leave the two in agreement.
 */
#include "tessaline/audio/GeneratorBank.hpp"

#include <gtest/gtest.h>

#include "tessaline/testing/InstrumentRig.hpp"

namespace {
using P = BaseParameter;

class GeneratorBankTest : public InstrumentTest {
protected:
    // The first frame whose level passes a tenth of a percent of full scale.
    static std::size_t onset(const std::vector<float>& x) {
        for (std::size_t i = 0; i < x.size(); ++i)
            if (std::fabs(x[i]) > 1e-3f) return i;
        // A silent buffer gives its own length, so a missing note fails the bound of 100 frames
        // below instead of passing as an early one.
        return x.size();
    }
};
using Lines = std::vector<std::string>;
}  // namespace

TEST_F(GeneratorBankTest, NotesReachEachLayerWithinItsRangesAndNoteOffsIgnoreTheKeyRange) {
    makeConductor();
    recordEvents();
    auto& core = *conductor->instrument->core;
    core.layer1VelocityMin = 40;
    core.layer1VelocityMax = 80;
    core.sampler1Range = {60, 70};
    // Velocity is scaled into the layer's range, not clamped: with 40 to 80, 127 gives 80, 0 gives
    // 40, and 64 gives 40 + 64 / 127 * 40, about 60. Clamping would have left 64 as it was.
    for (std::uint8_t v : {127, 0, 64}) core.playLayer1(65, v, 3, 7);
    core.playLayer1(20, 100, 3, 0);  // outside layer 1's keys
    core.playLayer2(20, 100, 3, 1500);
    core.stopLayer1(20, 3, 9);
    core.stopLayer2(20, 15, 0);
    // A line holds layer, status byte in hexadecimal, key, velocity and offset: 93 is a note-on
    // and 83 a note-off on channel 3, 8F a note-off on channel 15. Key 20 lies outside layer 1's
    // range and sends no note-on there, yet its note-off goes out, so narrowing the range under a
    // held note cannot leave it sounding.
    EXPECT_EQ(sentEvents(), (Lines{"1 93 65 80 @7", "1 93 65 40 @7", "1 93 65 60 @7", "2 93 20 100 @1500", "1 83 20 0 @9",
                            "2 8F 20 0 @0"}));
}

TEST_F(GeneratorBankTest, ANoteLandsAtItsOffsetWithinALongRenderCall) {
    makeConductor();
    quietEffects();
    set(P::attack, 0);
    startRendering(4096);
    auto& core = *conductor->instrument->core;
    std::size_t onsets[2];
    for (int i = 0; i < 2; ++i) {
        const std::uint64_t offset = i == 0 ? 0 : 1500;
        render(0.5, 4096);
        core.playLayer1(69, 127, 0, offset);
        core.playLayer2(69, 127, 0, offset);
        // 4096 / 44100 seconds is exactly one call of 4096 frames, so offset 1500 falls inside the
        // call that is measured.
        onsets[i] = onset(render(4096 / 44100.0, 4096).left);
        // Both notes end and half a second passes, so that the first round's tail does not count
        // as the second round's onset.
        core.stopLayer1(69, 0, 0);
        core.stopLayer2(69, 0, 0);
        render(0.5, 4096);
    }
    EXPECT_LT(onsets[0], 100u);  // the limiter's look-ahead
    EXPECT_EQ(onsets[1] - onsets[0], 1500u);
}

TEST_F(GeneratorBankTest, ASoundChangeReloadsOnlyItsLayerWithoutAClickOnTheOther) {
    makeConductor(0, 0);
    quietEffects();
    set(P::layer1Pan, 0);  // layer 1 left, layer 2 right
    set(P::layer2Pan, 1);
    set(P::layer1Volume, 0.1f);
    set(P::layer2Volume, 0.1f);
    startRendering();
    render(0.5);
    auto& core = *conductor->instrument->core;
    core.playLayer1(69, 100, 0, 0);
    core.playLayer2(69, 100, 0, 0);
    const auto before = render(0.3);
    set(P::layer2Sound, 20);
    const auto after = render(0.3);
    EXPECT_EQ(core.layer2SFZ->id, 20);
    EXPECT_EQ(core.layer1SFZ->id, 2);

    auto steepest = [](const std::vector<float>& x, std::size_t from) {
        float d = 0;
        for (std::size_t i = from + 1; i < x.size(); ++i) d = std::max(d, std::fabs(x[i] - x[i - 1]));
        return d;
    };
    std::vector<float> left = before.left;
    left.insert(left.end(), after.left.begin(), after.left.end());
    // The first 6615 frames, 0.15 s at 44100 Hz, are left out so that the attack does not set the
    // measure of a steady tone.
    const float steady = steepest(before.left, 6615);
    EXPECT_GT(steady, 0.001f);
    // The two renders are joined first, so a jump at the seam between them counts as well as one
    // inside the second.
    EXPECT_LE(steepest(left, 6615), steady * 1.05f);
    EXPECT_NEAR(rms(after.left), rms(before.left, 6615), rms(before.left, 6615) * 0.02f);
    // The reloaded layer stopped its note; its next one plays the new sound.
    core.playLayer2(69, 100, 0, 0);
    const auto right = render(0.3).right;
    EXPECT_GT(magnitudeAt(right, InstrumentAssets::kHigh, 4410, 13230),
              10 * magnitudeAt(right, InstrumentAssets::kLow, 4410, 13230));
}

TEST_F(GeneratorBankTest, AnUnknownOrBrokenSoundKeepsTheLayersSound) {
    makeConductor(1, 1);
    auto& core = *conductor->instrument->core;
    // After each refused number the parameter reads 20 again too, so what is shown matches what
    // plays.
    for (float sound : {999.0f, 7.0f, -1.0f}) {
        SCOPED_TRACE(sound);
        set(P::layer2Sound, sound);
        ASSERT_TRUE(core.layer2SFZ);
        EXPECT_EQ(core.layer2SFZ->id, 20);
        EXPECT_EQ(get(P::layer2Sound), 20);
    }
    // A damaged WavPack sample is found before the layer lets go of its sound: it still plays.
    assets->write(std::string(FileConstants::sfzFolderName) + "/broken.sfz", "sample=damaged.wv\n");
    assets->write(std::string(FileConstants::sfzFolderName) + "/damaged.wv", "wvpk and nothing a decoder reads");
    quietEffects();
    set(P::layer1Pan, 0);  // layer 1 left, layer 2 right
    set(P::layer2Pan, 1);
    set(P::layer2Volume, 0.1f);
    startRendering();
    render(0.1);
    set(P::layer2Sound, 7);
    ASSERT_TRUE(core.layer2SFZ);
    EXPECT_EQ(core.layer2SFZ->id, 20);
    EXPECT_EQ(get(P::layer2Sound), 20);
    core.playLayer2(69, 100, 0, 0);
    const auto right = render(0.3).right;
    EXPECT_GT(rms(right, 4410), 0.01f);
    EXPECT_GT(magnitudeAt(right, InstrumentAssets::kHigh, 4410, 13230),
              10 * magnitudeAt(right, InstrumentAssets::kLow, 4410, 13230));
}
