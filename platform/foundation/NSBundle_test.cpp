/*
 * Exercises NSBundle against a small resource tree built on disk for each test. The fixture
 * creates the tree under a unique temporary folder, and the tests then look up resources, read
 * Info.json and the text tables, and locate the main and assets bundles. The main bundle is
 * process-wide state, so a test calls setMainBundlePath again after changing a file or variable
 * that the bundle should notice.
 */
#include "platform/foundation/NSBundle.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/UUID.hpp"

namespace {
class NSBundleTest : public ::testing::Test {
protected:
    // A fresh UUID gives each test its own root, so files left by one cannot satisfy another. The
    // contents are only "x" because the lookups depend on paths alone. PresetBanks/notes.json is a
    // decoy that ends in .json but not in .t2000.bank.json.
    void SetUp() override {
        root = NSTemporaryDirectory() + UUID().uuidString();
        fm.createDirectory(root + "/Sounds/Sampler Instruments", true);
        fm.createDirectory(root + "/PresetBanks", true);
        for (auto name : {"Sounds/db.tsv", "Sounds/Sampler Instruments/Piano.sfz", "PresetBanks/A.t2000.bank.json",
                          "PresetBanks/B.t2000.bank.json", "PresetBanks/notes.json", "song.mid"})
            fm.writeFileAtomically(root + "/" + name, "x");
    }
    // The path is reset before the tree goes, so that the shared main bundle does not keep
    // pointing at a deleted folder.
    void TearDown() override {
        NSBundle::setMainBundlePath("");
        std::filesystem::remove_all(root);
    }
    FileManager& fm = FileManager::defaultManager();
    std::string root;
};
}  // namespace

TEST_F(NSBundleTest, FindsResourcesByNameTypeAndFolder) {
    auto bundle = NSBundle::bundleWithPath(root);
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->pathForResource("song", "mid").value(), root + "/song.mid");
    // The extension may be part of the name, given as the type, or given with its own leading dot;
    // all three reach song.mid.
    EXPECT_EQ(bundle->pathForResource("song.mid", "").value(), root + "/song.mid");
    EXPECT_EQ(bundle->pathForResource("song", ".mid").value(), root + "/song.mid");
    EXPECT_EQ(bundle->pathForResource("Sounds/db.tsv", "").value(), root + "/Sounds/db.tsv");
    // A folder counts as a resource too, not only a regular file.
    EXPECT_EQ(bundle->pathForResource("Sounds/Sampler Instruments", "").value(), root + "/Sounds/Sampler Instruments");
    EXPECT_EQ(bundle->pathForResource("Piano", "sfz", "Sounds/Sampler Instruments").value(),
              root + "/Sounds/Sampler Instruments/Piano.sfz");
    EXPECT_EQ(bundle->urlForResource("song", "mid")->lastPathComponent(), "song.mid");
    EXPECT_FALSE(bundle->pathForResource("song", "wav"));
    EXPECT_FALSE(bundle->pathForResource("", ""));
    // A type with several dots is matched as a whole ending: A and B qualify, notes.json does not.
    // The comparison also fixes the order of the results.
    EXPECT_EQ(bundle->pathsForResourcesOfType("t2000.bank.json", "PresetBanks"),
              (std::vector<std::string>{root + "/PresetBanks/A.t2000.bank.json", root + "/PresetBanks/B.t2000.bank.json"}));
    EXPECT_TRUE(bundle->pathsForResourcesOfType("sfz", "Missing").empty());
    // A bundle must be an existing folder: a regular file and a missing path both give none.
    EXPECT_FALSE(NSBundle::bundleWithPath(root + "/song.mid"));
    EXPECT_FALSE(NSBundle::bundleWithPath(root + "/nothing"));
}

TEST_F(NSBundleTest, InfoDictionaryIsEmptyWhenMissingOrDamaged) {
    NSBundle::setMainBundlePath(root);
    EXPECT_EQ(NSBundle::mainBundle().bundlePath(), root);
    EXPECT_EQ(NSBundle::mainBundle().infoDictionary(), nlohmann::json::object());

    // In turn: cut-off JSON, valid JSON whose top level is an array, bytes that are not UTF-8, and
    // a number beyond the range of a double (about 1.8e308).
    for (std::string damaged : {"{\"CFBundleVersion\": ", "[1, 2]", "\xff\xfe", "{\"CFBundleVersion\": 1e400}"}) {
        fm.writeFileAtomically(root + "/Info.json", damaged);
        NSBundle::setMainBundlePath(root);  // drops the dictionary read before
        EXPECT_EQ(NSBundle::mainBundle().infoDictionary(), nlohmann::json::object()) << damaged;
    }

    // Not a file at all: a FIFO without a writer must not hang the bundle.
    fm.removeItem(root + "/Info.json");
    // mkfifo fails if the path exists, which is why the damaged file is removed first. Opening a
    // FIFO for reading normally blocks until a writer appears.
    ASSERT_EQ(mkfifo((root + "/Info.json").c_str(), 0600), 0);
    NSBundle::setMainBundlePath(root);
    EXPECT_EQ(NSBundle::mainBundle().infoDictionary(), nlohmann::json::object());
    fm.removeItem(root + "/Info.json");

    fm.writeFileAtomically(root + "/Info.json", R"({"CFBundleVersion": "42", "UIBackgroundModes": ["audio"]})");
    NSBundle::setMainBundlePath(root);
    EXPECT_EQ(NSBundle::mainBundle().objectForInfoDictionaryKey("CFBundleVersion"), "42");
    EXPECT_EQ(NSBundle::mainBundle().objectForInfoDictionaryKey("UIBackgroundModes")[0], "audio");
    // A missing key reads as JSON null rather than throwing.
    EXPECT_TRUE(NSBundle::mainBundle().objectForInfoDictionaryKey("Missing").is_null());
    // No table exists yet, so the fallback value is shown, and the key itself when that value is
    // empty.
    EXPECT_EQ(NSBundle::mainBundle().localizedString("Title", "Shown"), "Shown");
    EXPECT_EQ(NSBundle::mainBundle().localizedString("Title", ""), "Title");

    // A table of texts: its text wins; a key it lacks, or a value that is no text, falls back.
    fm.writeFileAtomically(root + "/Localizable.strings.json", R"({"Title": "Titre", "Count": 3})");
    fm.writeFileAtomically(root + "/Alerts.strings.json", "{damaged");
    NSBundle::setMainBundlePath(root);
    EXPECT_EQ(NSLocalizedString("Title", "a title"), "Titre");
    // Count holds the number 3, so the key comes back. The second argument is a note and never the
    // result.
    EXPECT_EQ(NSLocalizedString("Count", "a count"), "Count");
    EXPECT_EQ(NSLocalizedString("Other", "none"), "Other");
    // The damaged Alerts table yields the key and not "Titre", so a named table does not fall back
    // to Localizable.
    EXPECT_EQ(NSBundle::mainBundle().localizedString("Title", "", "Alerts"), "Title");
}

TEST_F(NSBundleTest, MainBundleComesFromTheEnvironmentOrBesideTheProgram) {
    setenv("TESSALINE_BUNDLE", root.c_str(), 1);
    // An empty path drops the explicit choice, so the next mainBundle() call searches again and
    // sees the variable.
    NSBundle::setMainBundlePath("");
    EXPECT_EQ(NSBundle::mainBundle().bundlePath(), root);
    unsetenv("TESSALINE_BUNDLE");
    NSBundle::setMainBundlePath("");
    auto exeFolder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    std::string found = NSBundle::mainBundle().bundlePath();
    // Which folder wins depends on the build layout. For a program in /opt/app/bin the accepted
    // answers are /opt/app/share, /opt/app/bin/share and /opt/app/bin.
    EXPECT_TRUE(found == (exeFolder.parent_path() / "share").string() || found == (exeFolder / "share").string() ||
                found == exeFolder.string())
        << found;
}

TEST_F(NSBundleTest, TheAssetsBundleIsFoundByItsIdentifier) {
    const char* id = "io.brindle.Tessaline-Assets";
    const char* was = std::getenv("TESSALINE_ASSETS");
    // The text is copied because setenv and unsetenv may invalidate the pointer from getenv;
    // afterwards `was` only tells whether the variable was set.
    const std::string saved = was ? was : "";

    setenv("TESSALINE_ASSETS", root.c_str(), 1);
    auto bundle = NSBundle::bundleWithIdentifier(id);
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->bundlePath(), root);
    EXPECT_FALSE(NSBundle::bundleWithIdentifier("io.brindle.Other"));
    setenv("TESSALINE_ASSETS", (root + "/missing").c_str(), 1);
    // A setting that points nowhere gives no bundle; it does not fall through to the build tree's
    // copy.
    EXPECT_FALSE(NSBundle::bundleWithIdentifier(id));

    // Without the setting, the build tree's copy beside the test program.
    unsetenv("TESSALINE_ASSETS");
    bundle = NSBundle::bundleWithIdentifier(id);
    ASSERT_TRUE(bundle);
    EXPECT_EQ(std::filesystem::path(bundle->bundlePath()), std::filesystem::path(BRINDLE_BINARY_DIR) / "assets/Tessaline_Assets");

    if (was) setenv("TESSALINE_ASSETS", saved.c_str(), 1);
}
