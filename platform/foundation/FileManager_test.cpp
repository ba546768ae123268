/*
 * Runs the shared FileManager against real files, checking listings, copies, moves, error codes
 * and atomic writes. Each test works in a folder of its own with a fresh UUID name, made before it
 * and removed after it, so a test can compare the whole listing and notice a stray file. The later
 * tests depend on how an atomic write names and locks its temporary: a dot, the target's name, a
 * dot and six letters or digits, with a lock held for as long as the write is in progress.
 */
#include "platform/foundation/FileManager.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "platform/foundation/FoundationErrors.hpp"
#include "platform/foundation/NSError.hpp"
#include "platform/foundation/UUID.hpp"

namespace {
class FileManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The UUID is appended directly, so the temporary directory must end in a slash for the
        // folder to land inside it.
        root = NSTemporaryDirectory() + UUID().uuidString();
        fm.createDirectory(root, true);
    }
    // Cleans up with the standard library, so a failing removeItem cannot leave folders behind.
    void TearDown() override { std::filesystem::remove_all(root); }
    std::string at(const std::string& name) const { return root + "/" + name; }
    void write(const std::string& name, const std::string& text) const { fm.writeFileAtomically(at(name), text); }

    // The Cocoa code a call fails with, or 0.
    template <class F>
    static std::int64_t codeOf(F&& f) {
        // Only NSError is caught; any other exception escapes and fails the test. The domain and
        // path checks run on every caught error, so each code comparison below covers them too.
        try {
            f();
        } catch (const NSError& e) {
            EXPECT_EQ(e.domain(), NSCocoaErrorDomain);
            EXPECT_TRUE(e.hasUserInfo(NSFilePathErrorKey));
            return e.code();
        }
        return 0;
    }

    FileManager& fm = FileManager::defaultManager();
    std::string root;
};
}  // namespace

TEST_F(FileManagerTest, CreateListCopyMoveRemove) {
    fm.createDirectory(at("a/b/c"), true);
    fm.createDirectory(at("a/b/c"), true);  // already there: fine with intermediates
    write("a/b/c/deep.txt", "deep");
    write("a/z.txt", "z");
    write("a/b/y.txt", "y");
    EXPECT_EQ(fm.contentsOfDirectory(at("a")), (std::vector<std::string>{"b", "z.txt"}));
    // Depth first in name order: everything below b comes before z.txt, and within b the folder c
    // comes before y.txt.
    EXPECT_EQ(fm.subpathsOfDirectory(at("a")),
              (std::vector<std::string>{"b", "b/c", "b/c/deep.txt", "b/y.txt", "z.txt"}));

    fm.copyItem(at("a"), at("copy"));
    EXPECT_EQ(fm.contentsOfFile(at("copy/b/c/deep.txt")), "deep");
    fm.moveItem(at("copy"), at("moved"));
    // One variable serves both calls: it must turn true for the folder and back to false for the
    // file, which fails if fileExists leaves it alone for files.
    bool isDirectory = false;
    EXPECT_FALSE(fm.fileExists(at("copy")));
    EXPECT_TRUE(fm.fileExists(at("moved"), &isDirectory));
    EXPECT_TRUE(isDirectory);
    EXPECT_TRUE(fm.fileExists(at("moved/z.txt"), &isDirectory));
    EXPECT_FALSE(isDirectory);

    fm.removeItem(at("moved"));
    EXPECT_FALSE(fm.fileExists(at("moved")));
}

TEST_F(FileManagerTest, FailuresAreCocoaErrorsAndNeverOverwrite) {
    write("keep.txt", "original");
    write("other.txt", "other");
    // A missing path has two codes: 4 when the call would change the file system, 260 when it
    // reads or lists.
    EXPECT_EQ(codeOf([&] { fm.removeItem(at("missing")); }), NSFileNoSuchFileError);
    EXPECT_EQ(codeOf([&] { fm.contentsOfFile(at("missing")); }), NSFileReadNoSuchFileError);
    EXPECT_EQ(codeOf([&] { fm.contentsOfDirectory(at("missing")); }), NSFileReadNoSuchFileError);
    // Intermediates excuse an existing folder, not an existing file of that name.
    EXPECT_EQ(codeOf([&] { fm.createDirectory(at("keep.txt"), true); }), NSFileWriteFileExistsError);
    // Here it is the parent x that is missing.
    EXPECT_EQ(codeOf([&] { fm.createDirectory(at("x/y"), false); }), NSFileNoSuchFileError);
    EXPECT_EQ(codeOf([&] { fm.moveItem(at("other.txt"), at("keep.txt")); }), NSFileWriteFileExistsError);
    EXPECT_EQ(codeOf([&] { fm.copyItem(at("other.txt"), at("keep.txt")); }), NSFileWriteFileExistsError);
    EXPECT_EQ(codeOf([&] { fm.moveItem(at("missing"), at("new")); }), NSFileNoSuchFileError);
    // The refused move and copy must leave both the destination's text and the source in place.
    EXPECT_EQ(fm.contentsOfFile(at("keep.txt")), "original");
    EXPECT_TRUE(fm.fileExists(at("other.txt")));
}

TEST_F(FileManagerTest, AtomicWriteReplacesWholeAndLeavesNothingOnFailure) {
    write("settings.json", "old");
    chmod(at("settings.json").c_str(), 0600);
    // 1 MiB, far longer than the old text, so a cut or mixed result would show in the comparison.
    std::string big(1 << 20, 'x');
    write("settings.json", big);
    EXPECT_EQ(fm.contentsOfFile(at("settings.json")), big);
    struct stat info {};
    stat(at("settings.json").c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0600u);  // the replaced file keeps its permissions

    fm.createDirectory(at("folder"), false);
    EXPECT_NE(codeOf([&] { write("folder", "data"); }), 0);  // cannot replace a folder
    EXPECT_EQ(codeOf([&] { write("nowhere/file", "data"); }), NSFileNoSuchFileError);
    // Names starting with a dot are listed too, so a temporary left by either failed write would
    // appear here.
    EXPECT_EQ(fm.contentsOfDirectory(root), (std::vector<std::string>{"folder", "settings.json"}));
}

TEST_F(FileManagerTest, ReadsRegularFilesOnlyAndSaysWhatThePathIs) {
    mkfifo(at("pipe").c_str(), 0600);  // no writer: opening it plainly would wait for ever
    fm.createDirectory(at("folder"), false);
    const struct {
        std::string path;
        std::string says;
    } cases[] = {{at("pipe"), "it is a FIFO"}, {at("folder"), "it is a folder"}, {"/dev/null", "it is a device"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            fm.contentsOfFile(c.path);
            // Reached only when the read returned. It records the failure without leaving the
            // loop, so the other cases still run.
            ADD_FAILURE() << "read";
        } catch (const NSError& e) {
            // All three share the general read error, so only the description tells them apart.
            EXPECT_EQ(e.code(), NSFileReadUnknownError);
            EXPECT_NE(e.localizedDescription().find(c.says), std::string::npos) << e.localizedDescription();
            EXPECT_EQ(*e.userInfoValue<std::string>(NSFilePathErrorKey), c.path);
        }
    }
}

TEST_F(FileManagerTest, AtomicWriteRemovesTheTemporariesOfAnEarlierKilledWrite) {
    // What writes killed before their rename leave, beside names that only look alike.
    const std::vector<std::string> stale = {".state.json.a1B2c3", ".state.json.ZZZZZZ"};
    // Each breaks the pattern in one way: five characters, seven, another target, no leading dot,
    // a character that is neither letter nor digit, no dot before the suffix.
    const std::vector<std::string> others = {".state.json.a1B2c", ".state.json.a1B2c34", ".other.json.a1B2c3",
                                             "state.json.a1B2c3", ".state.json.a1-2c3", ".state.jsonXa1B2c3"};
    // These writes sweep as well, but for temporaries of their own longer names, so none removes
    // another.
    for (const auto& name : stale) write(name, "half");
    for (const auto& name : others) write(name, "keep");
    // A write still in progress holds its temporary: it is not stale.
    const std::string live = at(".state.json.Live01");
    write(".state.json.Live01", "live");
    const int held = ::open(live.c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    // flock belongs to the open file, not the process, so this lock also blocks the sweep below,
    // which runs in the same thread.
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    write("state.json", "{}");
    EXPECT_EQ(fm.contentsOfFile(at("state.json")), "{}");
    for (const auto& name : stale) EXPECT_FALSE(fm.fileExists(at(name))) << name;
    for (const auto& name : others) EXPECT_EQ(fm.contentsOfFile(at(name)), "keep") << name;
    EXPECT_TRUE(fm.fileExists(live));
    ::close(held);
    // Closing the descriptor released the lock, so this write finds Live01 stale and removes it.
    write("state.json", "{\"a\": 1}");
    EXPECT_FALSE(fm.fileExists(live));
    // Six lookalikes and state.json: seven entries.
    EXPECT_EQ(fm.contentsOfDirectory(root).size(), others.size() + 1);
}

TEST_F(FileManagerTest, ConcurrentAtomicWritesNeverTakeEachOthersTemporaries) {
    // Each write sweeps stale temporaries of the same name: a temporary another writer has only
    // just made must never look stale to it (threads lock as processes do: one lock per open).
    std::atomic<int> failures{0};
    // Four threads of 100 writes each make 400 replacements of one name.
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i) {
                try {
                    write("shared.json", std::to_string(t) + ":" + std::to_string(i));
                } catch (const NSError&) {
                    // Counted rather than thrown on, because an exception leaving a thread's
                    // function ends the whole program.
                    ++failures;
                }
            }
        });
    // The threads use these locals by reference, so they must finish before the count is read and
    // the test returns.
    for (auto& w : writers) w.join();
    EXPECT_EQ(failures.load(), 0);
    // Which writer comes last is not fixed, so only the listing is checked, not the text.
    EXPECT_EQ(fm.contentsOfDirectory(root), std::vector<std::string>{"shared.json"});
}
