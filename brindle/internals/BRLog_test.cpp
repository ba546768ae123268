/*
 * Checks the exact text, handle and type of log records, the off switch, the status names, the
 * shortening of function signatures and logging during process exit. Records are read back through
 * an `OSLogCapture`, and the expected line numbers are noted by the helper functions at the moment
 * they log.
 */
#include "brindle/internals/BRLog.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "brindle/internals/BRSettings.hpp"

namespace {
// Counts how often its text is asked for, which shows whether an item was turned into text at all.
struct Counted {
    int* described;
    std::string description() const {
        ++*described;
        return "counted";
    }
};

int lineOfItems = 0;
void logItems() {
    std::optional<int> none;
    std::shared_ptr<std::string> empty;
    // `__LINE__` and the call must share one source line; split over two, the noted number would
    // no longer match the record.
    lineOfItems = __LINE__; BRLog("a", std::nullopt, 3, none, 0.5, empty, std::optional<double>(1.0), true);
}

int lineOfNothing = 0;
void logNothing() {
    lineOfNothing = __LINE__; BRLog();
}

struct Logging : ::testing::Test {
    // The switch is global, so it is turned on again here for later tests, also after a failed
    // assertion.
    void TearDown() override { BRSettings::setEnableLogging(true); }
    // gtest builds a new fixture for each test, so no test sees another's capture.
    OSLogCapture capture;
};
}  // namespace

TEST_F(Logging, RecordsCarryTheLocationTwice) {
    logItems();
    logNothing();
    // Handle and type come after the item here and the handle comes before it in the next call:
    // their position is free, and neither adds text or a blank.
    BRLog("to settings", BRLogHandle::settings(), OSLogType::error);
    BRLog(BRLogHandle::midi(), "handle first");
    auto records = capture.records();
    // An assertion rather than an expectation, because the lines below index into the records.
    ASSERT_EQ(records.size(), 4u);
    const std::string items = std::to_string(lineOfItems), nothing = std::to_string(lineOfNothing);
    // The absent optional and the null pointer both read "nil", while the filled optional shows
    // its value, 1.0.
    EXPECT_EQ(records[0].message, "BRLog_test.cpp:logItems:" + items + ":a nil 3 nil 0.5 nil 1.0 true (BRLog_test.cpp:logItems:" + items + ")");
    EXPECT_EQ(records[0].subsystem, BRLogSubsystem);
    EXPECT_EQ(records[0].category, "general");
    EXPECT_EQ(records[0].type, OSLogType::info);
    EXPECT_EQ(records[1].message, "BRLog_test.cpp:logNothing:" + nothing + ": (BRLog_test.cpp:logNothing:" + nothing + ")");
    EXPECT_EQ(records[2].category, "settings");
    EXPECT_EQ(records[2].type, OSLogType::error);
    // gtest compiles the test's code into a method called `TestBody`, so that is the function name
    // in the record.
    EXPECT_NE(records[2].message.find(":to settings (BRLog_test.cpp:TestBody:"), std::string::npos);
    EXPECT_EQ(records[3].category, "midi");
    EXPECT_NE(records[3].message.find(":handle first ("), std::string::npos);
    EXPECT_EQ(BRLogHandle::fileHandling()->category, "fileHandling");
    EXPECT_EQ(BRLogHandle::general(), BRLogHandle::general());
}

TEST_F(Logging, WriteReducesThePathToItsFileName) {
    BRLogWrite(BRLogHandle::general(), OSLogType::info, "/src/deep/F.swift", "fn", 12, "a nil b");
    EXPECT_EQ(capture.messages().at(0), "F.swift:fn:12:a nil b (F.swift:fn:12)");
}

TEST_F(Logging, SwitchedOffNothingIsWrittenOrDescribed) {
    int described = 0;
    BRLog(Counted{&described});
    // First shows that the counter works while logging is on; staying at 1 below then means that
    // no text was made.
    EXPECT_EQ(described, 1);
    capture.clear();
    BRSettings::setEnableLogging(false);
    BRLog(Counted{&described}, "x");
    BRLog();
    CheckError(-50);
    EXPECT_EQ(described, 1);
    EXPECT_TRUE(capture.records().empty());
}

TEST_F(Logging, CheckErrorNamesStatusCodes) {
    CheckError(noErr);
    EXPECT_TRUE(capture.records().empty());
    // -10845 and -10869 fall in gaps of the table and must come out as plain numbers.
    const std::pair<OSStatus, std::string> cases[] = {
        {-50, "kAudio_ParamError"},
        {-10844, "kMIDINotPermitted: Have you enabled the audio background mode in your ios app?"},
        {-10845, "-10845"},
        {-10868, "kAudioUnitErr_FormatNotSupported"},
        {-10869, "-10869"},
        {-10879, "kAudioUnitErr_InvalidProperty"},
    };
    for (const auto& [status, text] : cases) {
        capture.clear();
        CheckError(status);
        auto records = capture.records();
        ASSERT_EQ(records.size(), 1u);
        const std::string& m = records[0].message;
        // "BRLog.cpp:CheckError(_:):<line>:<text> (BRLog.cpp:CheckError(_:):<line>)"
        auto colon = m.find(':', std::string("BRLog.cpp:CheckError(_:):").size());
        // The search starts behind the fixed prefix, which contains colons itself, so the colon
        // found is the one after the line number. The number is taken from the record, so edits to
        // `BRLog.cpp` do not break the test.
        std::string location = m.substr(0, colon);
        EXPECT_TRUE(location.starts_with("BRLog.cpp:CheckError(_:):")) << m;
        EXPECT_EQ(m, location + ":" + text + " (" + location + ")");
        EXPECT_EQ(records[0].category, "general");
        EXPECT_EQ(records[0].type, OSLogType::error);
    }
}

TEST(BRLogFunctionName, PlainNameFromSignature) {
    const std::pair<const char*, const char*> cases[] = {
        {"int main()", "main"},
        {"void logItems()", "logItems"},
        {"static void BRSettings::setSession(BRSettings::SessionCategory, AVAudioSessionCategoryOptions)", "setSession"},
        {"void {anonymous}::helper(int)", "helper"},
        {"void (anonymous namespace)::helper(int)", "helper"},  // clang's form
        {"auto (anonymous namespace)::Q::run()::(anonymous class)::operator()(int) const", "run"},
        {"std::vector<int> Foo<Bar>::make(const std::map<int, int>&) const", "make"},
        {"Foo::~Foo()", "~Foo"},
        {"void Foo::run()::<lambda(int)>", "run"},
        {"void Foo::operator()(int) const", "operator()"},
        {"void f(T) [with T = int]", "f"},
    };
    for (auto [signature, name] : cases) EXPECT_EQ(BRLogFunctionName(signature), name) << signature;
}

namespace {
// Threads that outlive main (player completions, device callbacks) can still log while the
// process's statics are destroyed: the handles and the status names must still be there.
TEST(BRLogAtExit, AThreadLoggingWhileTheProcessExitsFindsWhatItUses) {
    // This style runs the test binary anew for the child process instead of only forking, which
    // suits a child that starts threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static std::atomic<bool> logging{false};
            std::thread([] {
                for (int i = 0;; ++i) {
                    BRLog("still logging", i);
                    CheckError(-50);
                    logging = true;
                }
            }).detach();
            while (!logging) std::this_thread::yield();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
}  // namespace
