/*
 * Runs the about pane in a simulated window and checks what reaches the user and the desktop. The
 * fixture points PATH at an empty temporary folder, so a test chooses between the alert and the
 * composer by writing a stub mail program there or not. The stub records its arguments in a file,
 * and page openings are caught by a recorder on DesktopProgram. Each test gets a folder and a pane
 * of its own, and the old PATH is put back afterwards.
 */
#include "tessaline/screens/AboutController.hpp"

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
#include "platform/testing/UITestDriver.hpp"
#include "platform/uikit/DesktopProgram.hpp"
#include "platform/uikit/UIAlertController.hpp"
#include "platform/uikit/UIApplication.hpp"
#include "platform/uikit/UIStoryboard.hpp"
#include "tessaline/controls/SmallViews.hpp"

namespace {
// The about pane on a window, with the PATH limited to a folder that may hold a stub `xdg-email`
// writing its arguments to "<folder>/args", one "[argument]" a line.
class AboutTest : public ::testing::Test {
protected:
    // The old PATH is copied into a string before setenv, which may invalidate the pointer getenv
    // returned; a null is kept as an empty string.
    void SetUp() override {
        folder = NSTemporaryDirectory() + UUID().uuidString();
        std::filesystem::create_directories(folder);
        const char* old = std::getenv("PATH");
        savedPath = old ? old : "";
        setenv("PATH", folder.c_str(), 1);
        AboutController::registerStoryboard();
        about = std::static_pointer_cast<AboutController>(
            UIStoryboard::named("About")->instantiateViewController("AboutController"));
        driver.show(about);
    }
    // Closes whatever a test left presented, for instance after a failed ASSERT returned early.
    void TearDown() override {
        if (about->presentedViewController()) about->dismiss(false);
        setenv("PATH", savedPath.c_str(), 1);
        std::filesystem::remove_all(folder);
    }
    // The shell is named by its full path because PATH holds nothing but this folder. The
    // temporary stream is closed at the end of its statement, so the script is complete before it
    // is made executable.
    void writeStub() const {
        const std::string path = folder + "/xdg-email";
        std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"" << folder << "/args\"\n";
        chmod(path.c_str(), 0755);
    }
    // Gives an empty string when the stub has not run, since there is no file to read then.
    std::string arguments() const {
        std::ifstream in(folder + "/args");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string folder, savedPath;
    UITestDriver driver{{1024, 768}};
    std::shared_ptr<AboutController> about;
};
}  // namespace

TEST_F(AboutTest, ShowsTheProjectsVersion) {
    std::shared_ptr<VersionLabel> label;
    // The label has no outlet on the controller, so the whole view tree is searched by type.
    about->view()->forEachDescendant([&](UIView& v) {
        if (auto* l = dynamic_cast<VersionLabel*>(&v)) label = std::static_pointer_cast<VersionLabel>(l->shared_from_this());
    });
    ASSERT_TRUE(label);
    EXPECT_EQ(label->textLabel()->text(), BRINDLE_SHORT_VERSION);
}

TEST_F(AboutTest, WithoutAMailProgramTheAlertShows) {
    // No stub was written, so the PATH folder is empty and the press must take the alert's branch.
    driver.tap(about->contactButton.lock());
    auto alert = std::dynamic_pointer_cast<UIAlertController>(driver.presented());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Could Not Send Email");
    EXPECT_EQ(alert->message(), "Your device could not send e-mail.  Please check e-mail configuration and try again.");
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions()[0]->title(), "OK");
    EXPECT_EQ(alert->actions()[0]->style(), UIAlertAction::Style::cancel);
    alert->triggerAction("OK");
    EXPECT_FALSE(driver.presented());
}

TEST_F(AboutTest, TheComposerHandsTheMailToTheMailProgram) {
    // Writing the stub after the pane is shown is early enough, because sendEmail asks for a mail
    // program at the press.
    writeStub();
    driver.tap(about->contactButton.lock());
    auto mail = std::dynamic_pointer_cast<MFMailComposeViewController>(driver.presented());
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->toRecipients(), std::vector<std::string>{AboutController::contactAddress});
    EXPECT_EQ(mail->subject(), "From Tessaline");
    EXPECT_EQ(mail->messageBody(), "");
    EXPECT_FALSE(mail->isHTML());
    driver.tap(mail->sendButton());
    // The mail program runs as a process of its own, so its end is awaited for up to 500 * 10 ms =
    // 5 s. The main run loop is turned in each round so that the completion can be delivered and
    // close the composer.
    for (int i = 0; i < 500 && driver.presented(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        RunLoop::main().runUntilIdle();
    }
    EXPECT_FALSE(driver.presented()) << "the completion closes the composer";
    // The empty body must still arrive as an argument of its own, seen as "[]", and the recipient
    // comes last without an option.
    EXPECT_EQ(arguments(), std::string("[--subject]\n[From Tessaline]\n[--body]\n[]\n[") + AboutController::contactAddress + "]\n");

    // Cancelling closes the composer and leaves the pane as it was.
    const auto before = measureContent(*driver.screenshot());
    driver.tap(about->contactButton.lock());
    mail = std::dynamic_pointer_cast<MFMailComposeViewController>(driver.presented());
    ASSERT_TRUE(mail);
    driver.tap(mail->cancelButton());
    EXPECT_FALSE(driver.presented());
    EXPECT_LT(measureContent(*driver.screenshot()).distance(before), 1e-9);
}

TEST_F(AboutTest, EveryLinkAsksTheDesktopToOpenTheWebPage) {
    // The picture is written only when the environment names a folder for it.
    if (const char* dir = std::getenv("TESSALINE_SCREENSHOTS")) driver.screenshot(std::string(dir) + "/About.png");
    std::vector<std::vector<std::string>> started;
    DesktopProgram::setRecorder([&](const std::vector<std::string>& argv) { started.push_back(argv); });
    const std::vector<std::string> open{UIApplication::openProgram, AboutController::webPageAddress};
    std::shared_ptr<UIView> thumbnail;
    about->view()->forEachDescendant([&](UIView& v) {
        // The thumbnail has no outlet either; it is recognised as the view that carries a gesture
        // recognizer. A second such view in the pane would make this search ambiguous.
        if (!v.gestureRecognizers().empty()) thumbnail = std::static_pointer_cast<UIView>(v.shared_from_this());
    });
    ASSERT_TRUE(thumbnail);
    for (const auto& [name, control] : std::vector<std::pair<std::string, std::shared_ptr<UIView>>>{
             {"website", about->websiteButton.lock()},
             {"more apps", about->moreAppsButton.lock()},
             {"video", about->videoButton.lock()},
             {"thumbnail", thumbnail}}) {
        // Emptied for each control, so the comparison below also proves that one tap starts
        // exactly one program.
        started.clear();
        driver.tap(control);
        RunLoop::main().runUntilIdle();
        EXPECT_EQ(started, std::vector<std::vector<std::string>>{open}) << name;
    }
    DesktopProgram::setRecorder({});
    EXPECT_FALSE(driver.presented());
}
