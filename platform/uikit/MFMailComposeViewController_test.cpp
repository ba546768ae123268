/*
 * Checks the mail composer and the application's URL opening by really starting a stub shell
 * script in place of the desktop's programs. The fixture puts a temporary folder on the PATH, and
 * the script saves its arguments there for the tests to compare. Outcomes arrive on the main
 * queue, so tests run the main loop by hand until one has been recorded.
 */
#include "platform/uikit/MFMailComposeViewController.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/foundation/NSPathUtilities.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/foundation/UUID.hpp"
#include "platform/uikit/UIApplication.hpp"

namespace {
// Collects the results in order, but keeps only the error of the latest call, so a success clears
// an earlier error.
struct Outcome : MFMailComposeViewControllerDelegate {
    std::vector<MFMailComposeResult> results;
    std::optional<NSError> error;
    void mailComposeController(MFMailComposeViewController&, MFMailComposeResult result,
                               const std::optional<NSError>& e) override {
        results.push_back(result);
        error = e;
    }
};

// A folder put first on the PATH, where a stub desktop program writes each argument it gets as
// "[argument]" on a line of "<folder>/args" and exits with $STUB_STATUS.
class DesktopStubTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::main();
        // A fresh UUID gives each test its own folder, so leftover argument files cannot be
        // mistaken for new ones.
        folder = NSTemporaryDirectory() + UUID().uuidString();
        std::filesystem::create_directories(folder);
        const char* old = std::getenv("PATH");
        savedPath = old ? old : "";
        setenv("PATH", (folder + ":" + savedPath).c_str(), 1);
    }
    void TearDown() override {
        // The environment belongs to the whole process, so changes left behind would reach later
        // tests.
        setenv("PATH", savedPath.c_str(), 1);
        unsetenv("STUB_STATUS");
        std::filesystem::remove_all(folder);
    }
    void writeStub(bool executable = true, const std::string& program = "xdg-email") const {
        const std::string path = folder + "/" + program;
        // The brackets show where one argument ends and the next begins, even for empty ones. Each
        // run overwrites the file, and an unset STUB_STATUS means exit status 0. The stream closes
        // at the end of this statement, so the script is complete before its mode is set.
        std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"" << folder
                            << "/args\"\nexit ${STUB_STATUS:-0}\n";
        chmod(path.c_str(), executable ? 0755 : 0644);
    }
    // Gives an empty string when the stub has not run.
    std::string arguments() const {
        std::ifstream in(folder + "/args");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void waitFor(const Outcome& o) {
        // Waits at most about 5 seconds (500 steps of 10 ms). It returns at once if a result is
        // already there, so clear the results before waiting for another. On a timeout it just
        // returns, and the caller's expectation fails.
        for (int i = 0; i < 500 && o.results.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            RunLoop::main().runUntilIdle();
        }
    }
    std::string folder, savedPath;
};
}  // namespace

TEST_F(DesktopStubTest, CanSendOnlyWithAnExecutableOnThePath) {
    // Only the test folder is searched, so an xdg-email installed on the machine cannot affect the
    // result.
    setenv("PATH", folder.c_str(), 1);
    EXPECT_FALSE(MFMailComposeViewController::canSendMail());
    // With mode 0644 the file is found but may not be executed.
    writeStub(false);
    EXPECT_FALSE(MFMailComposeViewController::canSendMail());
    writeStub(true);
    EXPECT_TRUE(MFMailComposeViewController::canSendMail());
}

TEST_F(DesktopStubTest, SendPassesEachFieldAsItsOwnArgument) {
    writeStub();
    auto outcome = std::make_shared<Outcome>();
    auto mail = std::make_shared<MFMailComposeViewController>();
    mail->mailComposeDelegate = outcome;
    // Shell syntax stays text, and a recipient that would read as an option is left out.
    mail->setToRecipients({"someone@example.org", "--utf8"});
    // A shell would run the touch and create "ran"; the file's absence below shows that the text
    // was passed on unread.
    mail->setSubject("Hi $(touch " + folder + "/ran) 'there'");
    // An empty body must still arrive as an argument of its own, seen as "[]" in the expected
    // output.
    mail->setMessageBody("", false);
    mail->loadViewIfNeeded();
    mail->sendButton()->sendActions(UIControlEvents::touchUpInside);
    waitFor(*outcome);
    EXPECT_EQ(outcome->results, (std::vector<MFMailComposeResult>{MFMailComposeResult::sent}));
    EXPECT_EQ(arguments(), "[--subject]\n[Hi $(touch " + folder + "/ran) 'there']\n[--body]\n[]\n[someone@example.org]\n");
    EXPECT_FALSE(std::filesystem::exists(folder + "/ran"));

    // The child inherits this process's environment, so the next run of the stub exits with 3.
    // That send also shows that the first one left the controller ready to send again.
    setenv("STUB_STATUS", "3", 1);
    outcome->results.clear();
    mail->send();
    waitFor(*outcome);
    EXPECT_EQ(outcome->results, (std::vector<MFMailComposeResult>{MFMailComposeResult::failed}));
    ASSERT_TRUE(outcome->error);
    EXPECT_NE(outcome->error->localizedDescription().find("status 3"), std::string::npos);

    outcome->results.clear();
    mail->cancelButton()->sendActions(UIControlEvents::touchUpInside);
    // Cancel reports within the call itself, so there is nothing to wait for.
    EXPECT_EQ(outcome->results, (std::vector<MFMailComposeResult>{MFMailComposeResult::cancelled}));
}

TEST_F(DesktopStubTest, TheMailSheetHasABodyFieldWhoseTextIsSent) {
    writeStub();
    auto outcome = std::make_shared<Outcome>();
    auto mail = std::make_shared<MFMailComposeViewController>();
    mail->mailComposeDelegate = outcome;
    mail->setToRecipients({"someone@example.org"});
    mail->setSubject("Hi");
    mail->setMessageBody("Dear", false);
    mail->loadViewIfNeeded();
    // A width of 500 leaves 468 for the field after margins of 16 on both sides; its y of 116 is
    // the 44-point bar plus 72.
    mail->view()->setFrame({0, 0, 500, 400});
    mail->view()->layoutIfNeeded();
    const auto body = mail->bodyField();
    ASSERT_TRUE(body);
    EXPECT_EQ(body->text(), "Dear");
    EXPECT_EQ(body->frame(), (CGRect{16, 116, 468, 36}));
    body->becomeFirstResponder();
    // Typing goes through the field's editing event, which updates the stored body: "Dear" becomes
    // "Dear all" without another setMessageBody().
    body->insertText(" all");
    mail->send();
    waitFor(*outcome);
    EXPECT_EQ(arguments(), "[--subject]\n[Hi]\n[--body]\n[Dear all]\n[someone@example.org]\n");
}

TEST_F(DesktopStubTest, AnAddressGoesToTheDesktopsOpenerAsOneArgument) {
    std::vector<bool> results;
    // Results add up over the test, so n is the total expected so far, not the number of new ones.
    auto wait = [&](std::size_t n) {
        for (int i = 0; i < 500 && results.size() < n; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            RunLoop::main().runUntilIdle();
        }
        ASSERT_EQ(results.size(), n);
    };
    const auto record = [&](bool ok) { results.push_back(ok); };
    // Without the usual folders on the PATH no installed opener can be found or started, so the
    // first open has to fail.
    setenv("PATH", folder.c_str(), 1);
    UIApplication::shared().open("https://example.org/a b;$(touch x)", record);
    wait(1);
    EXPECT_FALSE(results[0]) << "no opener on the PATH";
    writeStub(true, UIApplication::openProgram);
    UIApplication::shared().open("https://example.org/a b;$(touch x)", record);
    wait(2);
    EXPECT_TRUE(results[1]);
    // The space, semicolon and dollar sign all stay inside one pair of brackets, so the address
    // was neither split nor expanded.
    EXPECT_EQ(arguments(), "[https://example.org/a b;$(touch x)]\n");
    EXPECT_FALSE(std::filesystem::exists("x"));
    // What the opener refuses, and what would read as an option, fail.
    setenv("STUB_STATUS", "4", 1);
    // The stub does run here, but its exit status of 4 makes the open count as failed.
    UIApplication::shared().open("https://example.org/", record);
    wait(3);
    EXPECT_FALSE(results[2]);
    // Removes the record of the previous run, so that its absence at the end proves "--help" never
    // reached the program.
    std::filesystem::remove(folder + "/args");
    UIApplication::shared().open("--help", record);
    wait(4);
    EXPECT_FALSE(results[3]);
    EXPECT_FALSE(std::filesystem::exists(folder + "/args"));
}
