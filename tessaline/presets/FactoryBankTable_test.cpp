#include "tessaline/presets/FactoryBankTable.hpp"

#include <gtest/gtest.h>

#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/NSBundle.hpp"
#include "tessaline/audio/SFZCollection.hpp"
#include "tessaline/presets/FileConstants.hpp"
#include "tessaline/presets/PresetsManager.hpp"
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
}  // namespace
