/*
 * Checks DiskManager on files below a ContainerFixture: names survive encoding and decoding,
 * listing separates strict, lenient and unreadable files, and failed writes leave earlier files as
 * they were. The logged lines are part of what is checked. GoogleTest allows one stdout capture at
 * a time, so each is ended with GetCapturedStdout before the next begins.
 */
#include "tessaline/presets/DiskManager.hpp"

#include <gtest/gtest.h>

#include "platform/foundation/JSONFile.hpp"
#include "platform/foundation/NSPathUtilities.hpp"
#include "tessaline/testing/PresetsFixture.hpp"

namespace {
std::vector<std::string> names(const std::optional<std::vector<PresetBank>>& banks) {
    std::vector<std::string> out;
    if (banks)
        for (const auto& b : *banks) out.push_back(b.name);
    return out;
}

TEST(DiskManager, StemsKeepEveryNameInsideItsFolder) {
    // Each pair is checked in both directions. In "../../etc/passwd" only the first dot is
    // encoded, since the later ".." has no raw slash beside it and is plain text within one file
    // name. The empty name maps to an empty stem and back.
    const std::vector<std::pair<std::string, std::string>> table = {
        {"Keys", "Keys"},
        {"a/b", "a%2Fb"},
        {"../../etc/passwd", "%2E.%2F..%2Fetc%2Fpasswd"},
        {"..", "%2E."},
        {".hidden", "%2Ehidden"},
        {"back\\slash", "back%5Cslash"},
        {"50%", "50%25"},
        {"line\nbreak\x7f", "line%0Abreak%7F"},
        {"Pads & Strings.v2", "Pads & Strings.v2"},
        {"", ""},
    };
    for (const auto& [name, stem] : table) {
        EXPECT_EQ(DiskManager::fileStem(name), stem) << name;
        EXPECT_EQ(DiskManager::nameOfStem(stem), name) << stem;
    }
    // Distinct names never share a file.
    EXPECT_NE(DiskManager::fileStem("a%2Fb"), DiskManager::fileStem("a/b"));
    // Three refusals: digits that are not hex, a raw slash and a raw leading dot. The last two
    // decode without trouble and fail only when the name is encoded again.
    EXPECT_EQ(DiskManager::nameOfStem("a%zz"), std::nullopt);
    EXPECT_EQ(DiskManager::nameOfStem("a/b"), std::nullopt);
    EXPECT_EQ(DiskManager::nameOfStem(".x"), std::nullopt);
    EXPECT_EQ(DiskManager::bankPath("a/b"), "PresetBanks/a%2Fb.t2000.bank.json");
}

TEST(DiskManager, SavesAndListsBanks) {
    ContainerFixture container;
    DiskManager disk;
    EXPECT_EQ(disk.loadBanks(), std::nullopt);  // no folder
    std::filesystem::create_directories(container.root / "PresetBanks");
    EXPECT_EQ(disk.loadBanks(), std::nullopt);  // an empty folder

    testing::internal::CaptureStdout();
    EXPECT_TRUE(disk.saveBank(fixtureBank("../Escape/x", 0, kAlphaID)));
    EXPECT_TRUE(disk.saveBank(fixtureBank("Keys", 1, kBetaID)));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(container.exists("PresetBanks/%2E.%2FEscape%2Fx.t2000.bank.json"));
    EXPECT_FALSE(std::filesystem::exists(container.root / "Escape"));

    // Four files that must not load: text that is no JSON, a preset where a bank is expected, JSON
    // cut off midway, and a temporary from an interrupted write. readStoredFiles reports the first
    // three without a bank; it skips the temporary altogether, although its content is a whole
    // bank.
    container.write("PresetBanks/notes.txt", "hello");
    container.write("PresetBanks/Lead.t2000.preset.json", fixturePreset("Lead", "l").json().dump());
    container.write("PresetBanks/Junk.t2000.bank.json", "{\"uuid\": ");
    container.write("PresetBanks/.Keys.t2000.bank.json.Ab12Cd", fixtureBank("Keys", 1, kBetaID).json().dump());
    // An older build put "Old/Name" into a subfolder.
    container.write("PresetBanks/Old/Name.t2000.bank.json", fixtureBank("Old/Name", 2, kGammaID).json().dump());
    // These names are the ones stored inside the banks, not decoded from the paths. Their order is
    // that of the listing, where "%2E" comes before "Keys".
    EXPECT_EQ(names(disk.loadBanks()), (std::vector<std::string>{"../Escape/x", "Keys", "Old/Name"}));

    const auto files = disk.readStoredFiles();
    ASSERT_TRUE(files);
    std::vector<std::string> unread;
    for (const auto& f : *files)
        if (!f.bank) unread.push_back(f.path);
    EXPECT_EQ(unread, (std::vector<std::string>{"PresetBanks/Junk.t2000.bank.json", "PresetBanks/Lead.t2000.preset.json",
                                                "PresetBanks/notes.txt"}));

    // A bank only the lenient reader takes is kept apart from the strict ones.
    auto lenient = fixtureBank("Loose", 3, kAlphaID).json();
    // Without "version" the strict decoder refuses the preset, while the lenient reader still
    // takes the bank.
    lenient["presets"][0].erase("version");
    container.write("PresetBanks/Loose.t2000.bank.json", lenient.dump());
    EXPECT_EQ(names(disk.loadBanks()).size(), 3u);
    int loose = 0;
    const auto again = disk.readStoredFiles();
    // A strict match adds 100 and a lenient one 1, so a total of 1 proves that exactly one bank
    // named Loose was read, and leniently.
    for (const auto& f : *again)
        if (f.bank && f.bank->name == "Loose") loose += f.strict ? 100 : 1;
    EXPECT_EQ(loose, 1);
}

TEST(DiskManager, RemovesFilesAndSaysWhenItCannot) {
    ContainerFixture container;
    DiskManager disk;
    disk.saveBank(fixtureBank("Keys", 0, kAlphaID));
    EXPECT_TRUE(disk.removeFile(DiskManager::bankPath("Keys")));
    EXPECT_FALSE(container.exists("PresetBanks/Keys.t2000.bank.json"));
    testing::internal::CaptureStdout();
    // The first call removed the file, so this one finds nothing to remove. Only the start of the
    // line is compared below, because the rest is the text of the caught exception.
    EXPECT_FALSE(disk.removeFile("PresetBanks/Keys.t2000.bank.json"));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("deboog: error removing all presets at PresetBanks/Keys.t2000.bank.json : ", 0), 0u) << out;
    EXPECT_EQ(out.back(), '\n');
}

TEST(DiskManager, AFailedWriteKeepsTheOldFile) {
    ContainerFixture container;
    DiskManager disk;
    const auto old = fixtureBank("Keys", 0, kAlphaID, 1);
    ASSERT_TRUE(disk.saveBank(old));
    const std::string before = container.read("PresetBanks/Keys.t2000.bank.json");
    testing::internal::CaptureStdout();
    // Starts as true so that only the call can make it false. The braces end the lifetime of
    // FailingWrites before the output and the file are examined.
    bool saved = true;
    {
        FailingWrites failing(container.root / "PresetBanks");
        saved = disk.saveBank(fixtureBank("Keys", 0, kAlphaID, 12));
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(saved);
    EXPECT_EQ(out.rfind("deboog: error saving preset Keys: ", 0), 0u) << out;
    EXPECT_EQ(container.read("PresetBanks/Keys.t2000.bank.json"), before);
    EXPECT_EQ(container.files().size(), 1u);  // no temporary left behind
}

TEST(DiskManager, ShareCopiesLieInTheTemporaryFolderAndAFailedOneIsNeverShared) {
    ContainerFixture container;
    DiskManager disk;
    auto preset = fixturePreset("Lead/1", "l");
    for (int i = 0; i < 60; ++i)  // big enough that a write can be made to fail
        preset.parameterValues.push_back(std::make_shared<const ParameterValuePair>("p" + std::to_string(i), 0.125f));
    const auto url = disk.saveTemporaryPreset(preset);
    ASSERT_TRUE(url);
    const std::string folder = NSTemporaryDirectory() + "temp";
    EXPECT_EQ(url->path(), folder + "/Lead%2F1.t2000.preset.json");
    EXPECT_EQ(InstrumentPreset::decode(readJSONFile(url->path())).uid, "l");
    preset.name = "Lead/1";
    preset.infoText = "second";
    EXPECT_EQ(disk.saveTemporaryPreset(preset), url);  // the same path, replaced
    EXPECT_EQ(InstrumentPreset::decode(readJSONFile(url->path())).infoText, "second");

    const auto bankURL = disk.saveTemporaryBank(fixtureBank("Keys", 0, kAlphaID, 12));
    ASSERT_TRUE(bankURL);
    EXPECT_EQ(bankURL->path(), folder + "/Keys.t2000.bank.json");
    EXPECT_TRUE(container.files().empty());  // nothing in the shared container

    testing::internal::CaptureStdout();
    // Both start out holding a URL, so finding them empty afterwards must be the result of the
    // failed saves.
    std::optional<URL> failedPreset = URL(), failedBank = URL();
    {
        FailingWrites failing(folder);
        // "third" must not reach the file: the last check still reads "second".
        preset.infoText = "third";
        failedPreset = disk.saveTemporaryPreset(preset);
        failedBank = disk.saveTemporaryBank(fixtureBank("Keys", 0, kAlphaID, 12));
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "deboog: Save temporary preset failed - no file found at temp/Lead%2F1.t2000.preset.json\n"
              "deboog: Save temporary bank failed - no file found at temp/Keys.t2000.bank.json\n");
    EXPECT_EQ(failedPreset, std::nullopt);
    EXPECT_EQ(failedBank, std::nullopt);
    EXPECT_EQ(InstrumentPreset::decode(readJSONFile(url->path())).infoText, "second");  // the old file stays
}
}  // namespace
