#include "tessaline/presets/FactoryBankTable.hpp"

#include <gtest/gtest.h>

#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/NSBundle.hpp"
#include "tessaline/audio/SFZCollection.hpp"
#include "tessaline/presets/FileConstants.hpp"
#include "tessaline/presets/PresetsManager.hpp"
#include "tessaline/testing/InstrumentRig.hpp"
#include "tessaline/testing/PresetsFixture.hpp"

namespace {
// The factory banks the repository ships: written from the table as committed, strictly
// readable, and playing only sounds the committed database lists.
TEST(FactoryBankTable, TheCommittedBanksAreTheTableAndTheirSoundsExist) {
    FileConstants::resetSoundsFolderPath();
    const auto bundle = NSBundle::bundleWithIdentifier(FileConstants::assetsBundleID);
    const auto folder = FileConstants::soundsFolderPath();
    ASSERT_TRUE(bundle && folder) << "TESSALINE_ASSETS should point at the repository's assets bundle";
    const auto db = SFZCollectionFromDB::create(FileConstants::assetsBundleID, *folder, FileConstants::soundDatabaseName);
    ASSERT_TRUE(db);

    const auto table = factoryBankTable();
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(bundle->pathsForResourcesOfType(PresetBank::fileSuffix, "PresetBanks").size(), table.size());
    std::set<std::string> uids;
    for (std::size_t b = 0; b < table.size(); ++b) {
        const PresetBank& bank = table[b];
        SCOPED_TRACE(bank.name);
        EXPECT_EQ(bank.midiBankChangeNumber, b);
        const auto path = bundle->pathForResource("PresetBanks/" + factoryBankFileName(bank), "");
        ASSERT_TRUE(path) << "run tessaline-make-banks assets/Tessaline_Assets";
        const std::string text = FileManager::defaultManager().contentsOfFile(*path);
        EXPECT_EQ(text, factoryBankFileText(bank)) << "run tessaline-make-banks assets/Tessaline_Assets";
        EXPECT_EQ(PresetBank::decode(nlohmann::json::parse(text)).json(), bank.json());
        for (const auto& preset : bank.presets) {
            SCOPED_TRACE(preset.name);
            EXPECT_TRUE(uids.insert(preset.uid).second);
            EXPECT_EQ(preset.parameterValues.size(), 40u);
            for (const auto& pair : preset.parameterValues) {
                if (pair->identifier() == "tessalinelayer1Sound" || pair->identifier() == "tessalinelayer2Sound") {
                    const auto* sound = sfzWithID(*db, static_cast<std::int64_t>(pair->value()));
                    ASSERT_TRUE(sound) << pair->value();
                    EXPECT_TRUE(FileManager::defaultManager().fileExists(sound->url.path()));
                } else {
                    EXPECT_GE(pair->value(), 0.0f);
                    EXPECT_LE(pair->value(), 1.0f);
                }
            }
        }
    }

    ContainerFixture container;
    PresetsManager manager;
    std::vector<std::string> names;
    for (const auto& bank : manager.banksInNumberOrder()) names.push_back(bank.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Keys", "Organs and Pads", "Ensembles"}));
    EXPECT_EQ(manager.allPresets().size(), 10u);
}

// Every factory preset with the repository's sounds, as a player meets it: a mezzo-forte single
// note peaks between -18 and -10 dBFS and a full two-hand chord played hard stays below 0 dBFS.
class FactoryPresetLevels : public InstrumentTest {
protected:
    void SetUp() override {
        InstrumentTest::SetUp();
        assets.reset();  // the repository's bundle ($TESSALINE_ASSETS as the tests are run)
        FileConstants::resetSoundsFolderPath();
    }
    static double dBFS(const Stereo& s) { return 20 * std::log10(std::max({peak(s.left), peak(s.right), 1e-9f})); }
    void start(const InstrumentPreset& preset) {
        makeConductor();
        conductor->applyPresetValues(preset);
        startRendering();
    }
    // The notes held for `seconds`, then let go.
    Stereo hold(const std::vector<std::uint8_t>& notes, std::uint8_t velocity, double seconds) {
        for (const auto note : notes) conductor->receivedMIDINoteOn(note, velocity, 0, 0, 0);
        auto out = render(seconds);
        for (const auto note : notes) conductor->receivedMIDINoteOff(note, 0, 0, 0, 0);
        return out;
    }
};

TEST_F(FactoryPresetLevels, ASingleNoteIsMezzoForteAndAFullChordDoesNotClip) {
    for (const auto& bank : factoryBankTable()) {
        for (const auto& preset : bank.presets) {
            SCOPED_TRACE(preset.name);
            start(preset);
            const double note = dBFS(hold({60}, 72, 1.0));
            EXPECT_GE(note, -18);
            EXPECT_LE(note, -10);
            // The note's tail is far below the chord.
            EXPECT_LT(dBFS(hold({36, 48, 55, 60, 64, 67, 72, 76, 79, 84}, 127, 1.0)), 0);
            engine->stop();
        }
    }
}

// What the real-time pitch test (tessaline/app/pitch-at-rate) expects of key 69 of the first
// factory preset, which a fresh container plays, measured as it measures: the strongest partial
// within two semitones of 440 Hz over 0.1 ... 0.9 s, found to a fifth of a cent. It is 440.0 Hz:
// the generator tunes each sample by the median of its partials, and the piano's lower partials
// lie on their harmonics.
TEST_F(FactoryPresetLevels, KeyA4OfTheFirstPresetSoundsAtItsSamplesPitch) {
    start(factoryBankTable().front().presets.front());
    const auto out = hold({69}, 64, 1.0);
    double hz = 440;
    for (const double step : {20.0, 2.0, 0.2}) {
        double best = hz, most = -1;
        for (int k = -10; k <= 10; ++k) {
            const double f = hz * std::exp2(k * step / 1200);
            const double m = magnitudeAt(out.left, f, 4410, 4410 + 35280);
            if (m > most) most = m, best = f;
        }
        hz = best;
    }
    EXPECT_NEAR(1200 * std::log2(hz / 440.0), 0, 0.5) << hz << " Hz";
}

// Middle C of the first preset's piano, held with the reverb off and its second layer silent,
// dies away as the SoundFont's piano does with the key held: 30.2 dB under its first half second
// (from 0.1 s) at 3 ... 3.5 s and 39.0 dB under at 5 ... 5.5 s.
TEST_F(FactoryPresetLevels, AHeldPianoNoteRingsAsItsSourceDoes) {
    start(factoryBankTable().front().presets.front());
    quietEffects();
    set(BaseParameter::verbEnable, 0);
    set(BaseParameter::layer2Volume, 0);
    const auto out = hold({60}, 100, 5.5);
    const auto at = [](double seconds) { return static_cast<std::size_t>(seconds * 44100); };
    const double first = rms(out.left, at(0.1), at(0.6));
    EXPECT_NEAR(20 * std::log10(rms(out.left, at(3.0), at(3.5)) / first + 1e-12), -30.2, 0.5);
    EXPECT_NEAR(20 * std::log10(rms(out.left, at(5.0), at(5.5)) / first + 1e-12), -39.0, 0.5);
}
}  // namespace
