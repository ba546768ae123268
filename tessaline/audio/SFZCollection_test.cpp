/*
 * Checks how sound collections are built from a table and from a folder, and how the sounds
 * folder's path is remembered. Each test writes small files into a bundle fixture, builds through
 * the same factories the program calls, and compares ids, names and paths in order. The fixture's
 * bundle must exist before a factory runs, since the factories find it by identifier.
 */
#include "tessaline/audio/SFZCollection.hpp"

#include <gtest/gtest.h>

#include "tessaline/audio/DBFileReader.hpp"
#include "tessaline/presets/FileConstants.hpp"
#include "tessaline/testing/AssetsBundleFixture.hpp"

namespace {
struct Entry {
    std::int64_t id;
    const char* path;  // under the SFZ folder; "" for the folder itself
    const char* name;
};
}  // namespace

TEST(SFZCollectionFromDB, ReadsTheTableAsWritten) {
    const std::vector<Entry> none;
    // `built` tells a refused file (null) from an accepted table without usable rows (an empty
    // list). With bare line feeds the whole text is row 0 and is skipped as the header.
    // 9223372036854775808 is one past the largest signed 64-bit value, so that row is dropped,
    // while the row after it, holding the largest value itself, is kept.
    const struct {
        const char* what;
        const char* file;
        std::string text;
        bool built;
        std::vector<Entry> entries;
    } cases[] = {
        {"CRLF rows", "db.tsv", "id\tpath\tname\r\n1\tPianos/Grand.sfz\tGrand\r\n2\tOrgan.sfz\tOrgan",
         true, {{1, "Pianos/Grand.sfz", "Grand"}, {2, "Organ.sfz", "Organ"}}},
        {"header only", "db.tsv", "id\tpath\tname\r\n", true, none},
        {"bare line feeds make one row, the header", "db.tsv", "id\tpath\tname\n1\ta.sfz\tA\n", true, none},
        {"four fields", "db.tsv", "h\r\n5\tPianos/Grand.sfz\tGrand Piano\tmore\r\n", true,
         {{5, "Pianos/Grand.sfz", "Grand Piano"}}},
        {"a word id is skipped, the rest counts", "db.tsv", "h\r\nfive\ta.sfz\tA\r\n6\tb.sfz\tB\r\n", true,
         {{6, "b.sfz", "B"}}},
        {"two fields", "db.tsv", "h\r\n7\ta.sfz\r\n", true, none},
        {"leading blank", "db.tsv", "h\r\n 8\ta.sfz\tA\r\n", true, none},
        {"plus sign", "db.tsv", "h\r\n+5\ta.sfz\tA\r\n-3\tb.sfz\tB\r\n", true, {{5, "a.sfz", "A"}, {-3, "b.sfz", "B"}}},
        {"beyond 64 bits", "db.tsv", "h\r\n9223372036854775808\ta.sfz\tA\r\n9223372036854775807\tb.sfz\tB\r\n", true,
         {{9223372036854775807, "b.sfz", "B"}}},
        {"an id and two empty fields", "db.tsv", "h\r\n9\t\t\r\n", true, {{9, "", ""}}},
        {"empty rows before the header", "db.tsv", "\r\n\t\t\r\nh\r\n10\ta.sfz\tA\r\n", true, {{10, "a.sfz", "A"}}},
        {"blanks belong to the fields", "db.tsv", "h\r\n11\tMy Piano.sfz\t Soft \r\n", true,
         {{11, "My Piano.sfz", " Soft "}}},
        {"comma table", "db.csv", "h\r\n4,a.sfz,A\r\n", true, {{4, "a.sfz", "A"}}},
        {"capital extension", "db.TSV", "h\r\n1\ta.sfz\tA\r\n", false, none},
        {"other extension", "db.txt", "h\r\n1\ta.sfz\tA\r\n", false, none},
        {"not ASCII", "db.tsv", "h\r\n1\ta.sfz\tPi\xc3\xa1no\r\n", false, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new bundle for each case, so no table from an earlier case can be found.
        AssetsBundleFixture bundle;
        bundle.write(std::string("Sounds/") + c.file, c.text);
        auto collection = SFZCollectionFromDB::create(FileConstants::assetsBundleID, bundle.sfzFolder(),
                                                      std::string("Sounds/") + c.file);
        ASSERT_EQ(collection != nullptr, c.built);
        // A refused file has no entries to compare; the assertion above has already matched the
        // null with `built`.
        if (!collection) continue;
        EXPECT_EQ(collection->dbURL().path(), (bundle.root / "Sounds" / c.file).string());
        ASSERT_EQ(collection->sfzs().size(), c.entries.size());
        for (std::size_t i = 0; i < c.entries.size(); ++i) {
            const SFZDefinition& d = collection->sfzs()[i];
            EXPECT_EQ(d.id, c.entries[i].id);
            // For an empty path the factory joins the folder, "/" and nothing, and the URL drops
            // the trailing slash, leaving the folder itself.
            const std::string path = *c.entries[i].path ? bundle.sfzFolder() + "/" + c.entries[i].path : bundle.sfzFolder();
            EXPECT_EQ(d.url.path(), path);
            EXPECT_EQ(d.name, c.entries[i].name);
        }
    }
}

TEST(SFZCollectionFromDB, LookupsTakeTheFirstMatchAndMissingPiecesBuildNothing) {
    AssetsBundleFixture bundle;
    // Id 3 and the name "First" each occur twice, on different pairs of rows, so each lookup has a
    // later match it must pass over: id 3 must give "First", not "Second", and the name "First"
    // must give id 3, not 4.
    bundle.write("Sounds/TessalineSFZDB.tsv", "h\r\n3\ta.sfz\tFirst\r\n3\tb.sfz\tSecond\r\n4\tc.sfz\tFirst\r\n");
    auto collection = SFZCollectionFromDB::create(FileConstants::assetsBundleID, bundle.sfzFolder(),
                                                  FileConstants::soundDatabaseName);
    ASSERT_TRUE(collection);
    ASSERT_TRUE(sfzWithID(*collection, 3));
    EXPECT_EQ(sfzWithID(*collection, 3)->name, "First");
    EXPECT_EQ(sfzWithName(*collection, "First")->id, 3);
    EXPECT_FALSE(sfzWithID(*collection, 5));
    // Names are compared exactly, so a change of case finds nothing.
    EXPECT_FALSE(sfzWithName(*collection, "first"));

    // The first call stops at the unknown bundle, the second at a table the bundle doesn't hold.
    EXPECT_FALSE(SFZCollectionFromDB::create("io.brindle.Other", bundle.sfzFolder(), FileConstants::soundDatabaseName));
    EXPECT_FALSE(SFZCollectionFromDB::create(FileConstants::assetsBundleID, bundle.sfzFolder(), "Sounds/missing.tsv"));
}

TEST(SFZCollectionFromBundle, NumbersTheFilesInPlainTextOrder) {
    AssetsBundleFixture bundle;
    // Written out of order so that the sort has work to do: by byte value "A" (65) comes before
    // "a" (97) and "b" (98). The file system must tell case apart, or "A" and "a" would be one
    // file.
    for (const char* name : {"b", "A", "a"}) bundle.write(std::string("Sounds/Sampler Instruments/") + name + ".sfz", "");
    bundle.write("Sounds/Sampler Instruments/notes.txt", "");
    auto collection = SFZCollectionFromBundle::create(FileConstants::assetsBundleID, FileConstants::sfzFolderName);
    ASSERT_TRUE(collection);
    ASSERT_EQ(collection->sfzs().size(), 3u);
    const char* order[] = {"A", "a", "b"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(collection->sfzs()[i].id, static_cast<std::int64_t>(i));
        EXPECT_EQ(collection->sfzs()[i].name, order[i]);
        EXPECT_EQ(collection->sfzs()[i].url.path(), bundle.sfzFolder() + "/" + order[i] + ".sfz");
    }
    // A folder without SFZ files gives an empty collection, not null, unlike a missing table in
    // the database kind.
    auto empty = SFZCollectionFromBundle::create(FileConstants::assetsBundleID, "Sounds/None");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->sfzs().empty());
}

TEST(FileConstants, TheSoundsFolderIsLookedUpOnce) {
    AssetsBundleFixture bundle;
    EXPECT_EQ(FileConstants::soundsFolderPath(), bundle.sfzFolder());
    // With the folder gone, the same path can only come from memory; after the reset the next call
    // has to look again and finds nothing. The first call must come before the removal, or there
    // would be no path to remember.
    std::filesystem::remove_all(bundle.root / "Sounds");
    EXPECT_EQ(FileConstants::soundsFolderPath(), bundle.sfzFolder());
    FileConstants::resetSoundsFolderPath();
    EXPECT_FALSE(FileConstants::soundsFolderPath());
}
