/*
 * Checks the parts of a path against a table, then joining and resolving, by comparing text; the
 * files named need not exist.
 */
#include "platform/foundation/URL.hpp"

#include <gtest/gtest.h>

#include <filesystem>

TEST(URL, PathPartsFollowTheLastComponent) {
    struct Case {
        std::string path, last, extension, withoutExtension, parent;
    };
    // The rows cover doubled and trailing separators, a leading and a trailing dot, a dot in a
    // folder's name, and the root, which is its own last component and its own parent.
    for (const auto& c : std::vector<Case>{
             {"/a/b/song.tar.gz", "song.tar.gz", "gz", "/a/b/song.tar", "/a/b"},
             {"/a//b/Piano.sfz/", "Piano.sfz", "sfz", "/a/b/Piano", "/a/b"},
             {"/a/.profile", ".profile", "", "/a/.profile", "/a"},
             {"/a/name.", "name.", "", "/a/name.", "/a"},
             {"/a.d/file", "file", "", "/a.d/file", "/a.d"},
             {"/top", "top", "", "/top", "/"},
             {"/", "/", "", "/", "/"},
         }) {
        URL url = URL::fileURLWithPath(c.path);
        EXPECT_EQ(url.lastPathComponent(), c.last) << c.path;
        EXPECT_EQ(url.pathExtension(), c.extension) << c.path;
        EXPECT_EQ(url.deletingPathExtension().path(), c.withoutExtension) << c.path;
        EXPECT_EQ(url.deletingLastPathComponent().path(), c.parent) << c.path;
    }
}

TEST(URL, AppendingRelativeAndStandardized) {
    URL base = URL::fileURLWithPath("/data/");
    EXPECT_EQ(base.appendingPathComponent("Sounds/x.wav").path(), "/data/Sounds/x.wav");
    EXPECT_EQ(base.appendingPathComponent("/y/").path(), "/data/y");
    EXPECT_EQ(URL::fileURLWithPath("/").appendingPathComponent("z").path(), "/z");
    EXPECT_EQ(URL::fileURLWithPath("rel/f.txt").path(), std::filesystem::current_path().string() + "/rel/f.txt");
    // The parts grow and shrink as a, a b, a, a c, a, a d; "." and the empty part between the two
    // slashes add nothing.
    EXPECT_EQ(URL::fileURLWithPath("/a/./b/../c/..//d").standardized().path(), "/a/d");
    // Nothing lies above the root, so ".." is dropped there.
    EXPECT_EQ(URL::fileURLWithPath("/../x").standardized().path(), "/x");
}
