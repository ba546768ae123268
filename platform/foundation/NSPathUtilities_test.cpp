/*
 * Checks that the temporary folder is stable and recreated on demand, and that the other places
 * follow their environment variables. ScopedEnv restores each variable on leaving its scope, so
 * nested blocks can try different settings in one test.
 */
#include "platform/foundation/NSPathUtilities.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/foundation/FileManager.hpp"

namespace {
// Sets (or with nullopt, clears) a variable for the scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        // The old value is copied into a string before the change, since the pointer from getenv
        // may not survive setenv.
        if (const char* old = std::getenv(name)) old_ = old;
        value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    }
    ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass literals.
    const char* name_;
    std::optional<std::string> old_;
};
}  // namespace

TEST(NSPathUtilities, TemporaryDirectoryIsAPerProcessFolderEndingInSlash) {
    std::string tmp = NSTemporaryDirectory();
    ASSERT_FALSE(tmp.empty());
    EXPECT_EQ(tmp.back(), '/');
    EXPECT_TRUE(std::filesystem::is_directory(tmp));
    EXPECT_EQ(NSTemporaryDirectory(), tmp);
    std::filesystem::remove_all(tmp);
    // The same path must come back after deletion, so strings handed out earlier become valid
    // again.
    EXPECT_EQ(NSTemporaryDirectory(), tmp);
    EXPECT_TRUE(std::filesystem::is_directory(tmp));  // made again when something removed it
    EXPECT_EQ(FileManager::defaultManager().temporaryDirectory().path() + "/", tmp);
}

TEST(NSPathUtilities, PlacesFollowTheirEnvironmentOverrides) {
    ScopedEnv home("HOME", "/home/tester");
    {
        // Clearing these hides values inherited from the developer's session, so that the defaults
        // under HOME are what is tested.
        ScopedEnv docs("XDG_DOCUMENTS_DIR", std::nullopt);
        ScopedEnv container("TESSALINE_CONTAINER", std::nullopt);
        ScopedEnv data("XDG_DATA_HOME", std::nullopt);
        EXPECT_EQ(documentsDirectory(), "/home/tester/Documents");
        EXPECT_EQ(sharedContainerDirectory(), "/home/tester/.local/share/Tessaline");
        EXPECT_EQ(NSSearchPathForDirectoriesInDomains(NSSearchPathDirectory::documentDirectory,
                                                      NSSearchPathDomainMask::userDomainMask, false),
                  (std::vector<std::string>{"~/Documents"}));
    }
    // The trailing slash is deliberate: the result expected below has none.
    ScopedEnv docs("XDG_DOCUMENTS_DIR", "/srv/docs/");
    ScopedEnv data("XDG_DATA_HOME", "/srv/data");
    {
        ScopedEnv container("TESSALINE_CONTAINER", "");  // empty counts as unset
        EXPECT_EQ(sharedContainerDirectory(), "/srv/data/Tessaline");
    }
    EXPECT_EQ(documentsDirectory(), "/srv/docs");

    // Neither level of this path exists yet, so containerURL has to create both.
    std::string made = NSTemporaryDirectory() + "container/nested";
    ScopedEnv container("TESSALINE_CONTAINER", made);
    auto url = FileManager::defaultManager().containerURL("group.any");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->path(), made);
    EXPECT_TRUE(std::filesystem::is_directory(made));
}
