#include "brindle/audiofile/BRFileReplacement.hpp"

#include <sys/stat.h>

#include <fstream>

#include "brindle/audiofile/testing/BRAudioFileTestSupport.hpp"

namespace {
class BRFileReplacementTest : public BRAudioFileTestBase {
protected:
    static void put(const URL& url, const std::string& text) { std::ofstream(url.path(), std::ios::binary) << text; }
};
}  // namespace

TEST_F(BRFileReplacementTest, TheTargetIsTheOldFileUntilCommitThenTheNewOneWhole) {
    const URL target = at("take.wav");
    put(target, "old");
    ::chmod(target.path().c_str(), 0640);
    {
        BRFileReplacement r(target);
        EXPECT_EQ(r.temporaryURL().deletingLastPathComponent().path(), dir_);
        EXPECT_EQ(r.temporaryURL().pathExtension(), "wav");
        EXPECT_NE(r.temporaryURL().path(), BRFileReplacement(target).temporaryURL().path());
        put(r.temporaryURL(), "half");
        EXPECT_EQ(bytes(target), "old");
    }  // dropped: what was written goes, the old file stays
    EXPECT_EQ(bytes(target), "old");
    EXPECT_EQ(hiddenFiles(), std::vector<std::string>{});

    BRFileReplacement r(target);
    put(r.temporaryURL(), "new");
    r.commit();
    EXPECT_EQ(bytes(target), "new");
    // A name near the longest a file may have still leaves room for the temporary one.
    const URL longest = at(std::string(251, 'n') + ".wav");
    BRFileReplacement named(longest);
    put(named.temporaryURL(), "long");
    named.commit();
    EXPECT_EQ(bytes(longest), "long");
    struct stat s {};
    ::stat(target.path().c_str(), &s);
    EXPECT_EQ(s.st_mode & 07777, 0640u);  // the old file's permissions
    EXPECT_EQ(hiddenFiles(), std::vector<std::string>{});
}

TEST_F(BRFileReplacementTest, WhatCannotBeReplacedIsReportedAndKept) {
    // Nothing was written: the commit fails and the old file stays.
    put(at("a.caf"), "old");
    BRFileReplacement empty(at("a.caf"));
    EXPECT_EQ(errorOf([&] { empty.commit(); }).first, NSCocoaErrorDomain);
    EXPECT_EQ(bytes(at("a.caf")), "old");

    // A folder at the target is neither replaceable nor replaced.
    std::filesystem::create_directory(at("b.caf").path());
    put(at("b.caf/inside"), "kept");
    BRFileReplacement folder(at("b.caf"));
    EXPECT_EQ(errorOf([&] { folder.checkReplaceable(); }).first, NSCocoaErrorDomain);
    put(folder.temporaryURL(), "new");
    EXPECT_EQ(errorOf([&] { folder.commit(); }).first, NSCocoaErrorDomain);
    EXPECT_EQ(bytes(at("b.caf/inside")), "kept");
    EXPECT_EQ(hiddenFiles(), std::vector<std::string>{});
    EXPECT_NO_THROW(BRFileReplacement(at("new.caf")).checkReplaceable());
}
