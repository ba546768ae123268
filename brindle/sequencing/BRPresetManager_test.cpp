/*
 * Checks the presets first as plain dictionaries and then by ear, so to speak, on a real sampler
 * unit. The dictionary test needs no audio and covers numbering, repeated files, the one-shot
 * switch and input that is no preset. The fixture renders offline and uses sample files of
 * constant level, so the first frame after a note-on tells which file a key plays. Refusals are
 * provoked with a path to a file that does not exist and followed through each way of reporting
 * them.
 */
#include "brindle/sequencing/BRPresetManager.hpp"

#include <gtest/gtest.h>

#include "brindle/audiofile/testing/BRAudioFileTestSupport.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/foundation/OSLog.hpp"

namespace {
using json = nlohmann::json;

std::string ref(std::int64_t number) { return "Sample:" + std::to_string(number); }

// A sampler in an offline engine, and constant-level sample files.
class BRPresetManagerTest : public BRAudioFileTestBase {
protected:
    // The order matters: the engine has to be stopped when manual rendering is enabled, and the
    // sampler must be attached before it can be connected. Nothing sounds until a test asks for
    // frames.
    void SetUp() override {
        BRAudioFileTestBase::SetUp();
        engine_->enableManualRenderingMode(AVAudioEngineManualRenderingMode::offline, AVAudioFormat::standard(44100, 2),
                                           512);
        engine_->attach(sampler_);
        engine_->connect(sampler_, engine_->mainMixerNode(), AVAudioFormat::standard(44100, 2));
        engine_->start();
    }
    // Every frame has the same value, so a rendered frame can be compared with it directly,
    // wherever in the file it comes from.
    std::string level(const std::string& name, float value) const {
        return write(name, {std::vector<float>(2000, value)}).path();
    }
    // The first frame after a note-on at full velocity.
    float play(std::uint8_t note) {
        auto out = AVAudioPCMBuffer::create(engine_->manualRenderingFormat(), 512);
        sampler_->startNote(note, 127, 0);
        engine_->renderOffline(64, *out);
        const float first = out->floatChannelData()[0][0];
        // Silences the note and renders once more, so that nothing of it is left in the first
        // frame of the next call.
        sampler_->reset();
        engine_->renderOffline(64, *out);
        return first;
    }

    std::shared_ptr<AVAudioEngine> engine_ = std::make_shared<AVAudioEngine>();
    std::shared_ptr<AVAudioUnitSampler> sampler_ = std::make_shared<AVAudioUnitSampler>();
};
}  // namespace

TEST(BRPresetManager, BuildsOneZonePerPathOnItsOwnKeyOverTheSkeleton) {
    // Given out of sorted order, so that key order and waveform order differ and a mix-up of the
    // two would show.
    const auto two = BRPresetManager::presetWithFilePaths({"/b.wav", "/a.wav"}, true);
    EXPECT_EQ(two["name"], "Skeleton");
    EXPECT_EQ(two["voice count"], 64);
    EXPECT_EQ(two["Instrument"]["name"], "Default Instrument");
    EXPECT_EQ(two["Instrument"]["Layers"][0]["Connections"].size(), 9u);
    EXPECT_EQ(two["Instrument"]["Layers"][0]["Connections"][4]["max value"], 0.5080000162124634);
    EXPECT_EQ(two["data"].get_binary().size(), 44u);
    // Numbered in the set's (sorted) order, zones in the list's.
    EXPECT_EQ(two["file-references"], (json{{ref(268435457), "/a.wav"}, {ref(268435458), "/b.wav"}}));
    const json& zones = two["Instrument"]["Layers"][0]["Zones"];
    ASSERT_EQ(zones.size(), 2u);
    for (int key : {0, 1}) {
        const json& z = zones[static_cast<std::size_t>(key)];
        // Key 0 plays "/b.wav", which sorts second and therefore has the number 268435458; key 1
        // has 268435457.
        EXPECT_EQ(z, (json{{"enabled", true}, {"loop enabled", false}, {"max key", key}, {"min key", key},
                           {"root key", key}, {"pitch tracking", false}, {"ID", 1},
                           {"waveform", key == 0 ? 268435458 : 268435457}}));
    }
    EXPECT_EQ(two["Instrument"]["Layers"][0]["trigger mode"], 11);
    EXPECT_TRUE(aupreset::oneShot(two));

    // One file named twice gives a single reference but two zones, each on its own key and both
    // with the same waveform.
    auto same = BRPresetManager::presetWithFilePaths({"/a.wav", "/a.wav"}, false);
    EXPECT_EQ(same["file-references"], (json{{ref(268435457), "/a.wav"}}));
    ASSERT_EQ(aupreset::zones(same)->size(), 2u);
    EXPECT_EQ((*aupreset::zones(same))[0]["waveform"], (*aupreset::zones(same))[1]["waveform"]);
    // Checks that the key is gone, not just set to another value.
    EXPECT_FALSE((*aupreset::layers(same))[0].contains("trigger mode"));
    EXPECT_FALSE(aupreset::oneShot(same));
    aupreset::setOneShot(same, true);
    EXPECT_TRUE(aupreset::oneShot(same));

    auto empty = BRPresetManager::presetWithZones({}, true);
    EXPECT_TRUE(aupreset::zones(empty)->empty());
    EXPECT_TRUE(aupreset::fileReferences(empty)->empty());

    // A dictionary that is no preset answers nothing.
    json other = json::object();
    EXPECT_EQ(aupreset::zones(other), nullptr);
    EXPECT_FALSE(aupreset::oneShot(other));
    // Must not create the missing layer on the way: the dictionary is still empty afterwards.
    aupreset::setOneShot(other, true);
    EXPECT_EQ(other, json::object());
}

TEST_F(BRPresetManagerTest, SetsThePresetOnTheSamplerReadsItBackAndReportsARefusal) {
    // The list position decides the key, so key 0 is expected at 0.25 and key 1 at 0.5.
    const auto preset = BRPresetManager::presetWithFilePaths({level("low.wav", 0.25f), level("high.wav", 0.5f)}, true);
    OSLogCapture capture;
    std::optional<NSError> error;
    ASSERT_TRUE(BRPresetManager::setPreset(preset, sampler_->audioUnit(), &error));
    EXPECT_FALSE(error);
    EXPECT_EQ(PresetLoading::preset(*sampler_), preset);
    EXPECT_FLOAT_EQ(play(0), 0.25f);
    EXPECT_FLOAT_EQ(play(1), 0.5f);
    EXPECT_TRUE(capture.messages().empty());

    // A file that is gone: refused, the preset before stays and keeps playing.
    auto missing = BRPresetManager::presetWithFilePaths({at("gone.wav").path()}, true);
    // `error` is still empty from the accepted preset, so a value in it now comes from this call.
    ASSERT_FALSE(BRPresetManager::setPreset(missing, sampler_->audioUnit(), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), NSOSStatusErrorDomain);
    EXPECT_NE(error->code(), 0);
    EXPECT_EQ(error->localizedDescription(), "Set sampler preset fail");
    EXPECT_TRUE(capture.messages().empty());
    // Without an error pointer the same refusal goes to the log, with the status code that the
    // call before returned.
    EXPECT_FALSE(BRPresetManager::setPreset(missing, sampler_->audioUnit()));
    EXPECT_TRUE(logged(capture, "Set sampler preset fail OSStatus " + std::to_string(error->code())));
    EXPECT_EQ(PresetLoading::preset(*sampler_), preset);
    EXPECT_FLOAT_EQ(play(1), 0.5f);

    // The message logged just before begins with the same words as the one looked for next, so it
    // is removed first.
    capture.clear();
    PresetLoading::setPreset(*sampler_, missing);
    EXPECT_TRUE(logged(capture, "Set sampler preset fail"));
    // A null unit has no preset to give, and the failing status turns into an empty result.
    EXPECT_FALSE(BRPresetManager::samplerPreset(nullptr));
}
