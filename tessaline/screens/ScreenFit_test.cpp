// Every screen, pane and pop-up rendered in the pad and phone layouts, at scales 1 and 2, with the
// keyboard bar shown and hidden and with 2, 4 and 8 octaves, and in the standalone's window at its
// usual, a large and its smallest size, the preset browser also in Reorder mode and with a
// 300-character preset name: each text must fit its box whole, on whole words, at 9
// pixels or more, and no control may cover another or leave its window. The renders are written
// to screens/ in the build tree for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/testing/UIFitCheck.hpp"
#include "platform/testing/UITestDriver.hpp"
#include "platform/uikit/MFMailComposeViewController.hpp"
#include "platform/uikit/UIDevice.hpp"
#include "platform/uikit/UIStoryboard.hpp"
#include "tessaline/app/PadLayout.hpp"
#include "tessaline/presets/PresetsManager.hpp"
#include "tessaline/presets/SettingsStore.hpp"
#include "tessaline/screens/MoreController.hpp"
#include "tessaline/screens/PaneLayout.hpp"
#include "tessaline/screens/ParentController.hpp"
#include "tessaline/screens/PresetsController.hpp"
#include "tessaline/screens/RootPopovers.hpp"
#include "tessaline/testing/InstrumentRig.hpp"
#include "tessaline/testing/PresetsFixture.hpp"

namespace {
class ScreenFitTest : public InstrumentTest {
protected:
    void SetUp() override {
        InstrumentTest::SetUp();
        container = std::make_unique<ContainerFixture>();
        writeFactoryBanks(*assets);
        // Info texts as users write them: a line, and a paragraph that must wrap.
        PresetBank beta = fixtureBank("Beta", 0, kBetaID);
        beta.presets[0].infoText = "Warm pad with a slow attack";
        beta.presets[1].infoText = kLongInfoText;
        // A name far longer than any row or the display holds: 300 characters.
        beta.presets[1].name.clear();
        while (beta.presets[1].name.size() < 300) beta.presets[1].name += "Layered Tine Piano ";
        beta.presets[1].name.resize(300);
        assets->write("PresetBanks/Beta.t2000.bank.json", beta.json().dump());
        PaneStyle::imageBundle() = NSBundle::bundleWithPath(std::string(BRINDLE_BINARY_DIR) + "/share");
        ParentController::registerStoryboards();
        makeConductor();
        manager = std::make_shared<PresetsManager>();
        AppSetting seen;
        seen.firstRun = false;
        ASSERT_TRUE(SettingsStore::save(seen));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        root.reset();
        driver.reset();
        manager.reset();
        InstrumentTest::TearDown();
        container.reset();
    }

    struct Layout {
        std::string name;
        bool phone;
        CGSize window;
        CGFloat scale;
        bool standalone;  // the pad layout scaled to the window, as the standalone shows it
    };

    void makeRoot(const Layout& layout) {
        root.reset();
        driver.reset();
        UIDevice::current().setUserInterfaceIdiom(layout.phone ? UIUserInterfaceIdiom::phone : UIUserInterfaceIdiom::pad);
        driver = std::make_unique<UITestDriver>(layout.window, layout.scale);
        UIDevice::current().setUserInterfaceIdiom(layout.phone ? UIUserInterfaceIdiom::phone : UIUserInterfaceIdiom::pad);
        root = std::static_pointer_cast<ParentController>(UIStoryboard::named("Parent")->instantiateViewController(
            layout.phone ? "iPhoneParentController" : "ParentController"));
        root->presetsList = manager;
        root->conductor = conductor;
        root->passConductorToPanes();
        driver->show(root);
        if (layout.standalone) layOutPadRoot(*root->view(), layout.window);
        driver->pump();
    }
    void setKeyboard(bool shown, int octaves) {
        root->keyboardContainerView.lock()->setHidden(!shown);
        root->popovers()->keySettingsDidChange(octaves, 1, false);
        root->view()->setNeedsLayout();
        driver->pump();
    }
    void settle() {
        driver->pump();
        driver->advance(0.6);
    }
    void dismissAll() {
        // A pane's pop-ups are the pane's; each is closed from the top down.
        const std::shared_ptr<UIViewController> presenters[] = {root, root->moreController(), root->presetsController(),
                                                                root->aboutController()};
        for (const auto& presenter : presenters)
            while (auto top = presenter->presentedViewController()) {
                while (auto above = top->presentedViewController()) top = above;
                top->dismiss(false);
                driver->pump();
                driver->advance(0.5);
            }
        settle();
    }
    // Checks what the window shows now, writes it as `name`.png, and reports each problem.
    void check(const std::string& name) {
        settle();
        driver->screenshot(folder + "/" + name + ".png");
        for (const auto& p : fitProblems(*driver->window())) ADD_FAILURE() << name << ": " << p;
    }
    // Each screen of the root as it is now.
    void checkEveryScreen(const std::string& prefix, bool popUps) {
        const std::pair<ChildView, const char*> panes[] = {{ChildView::mainView, "main"},
                                                           {ChildView::moreView, "more"},
                                                           {ChildView::presetsView, "presets"},
                                                           {ChildView::aboutView, "about"}};
        for (const auto& [pane, name] : panes) {
            root->switchToChildView(pane);
            if (pane == ChildView::presetsView) {
                // The browser shows the current preset's info text: a short one and a long one.
                for (const auto& preset : manager->bank("Beta").presets) {
                    conductor->applyPresetValues(preset);
                    conductor->setCurrentPreset(preset);
                    check(prefix + "-" + name + "-" + preset.uid);
                }
                // Reorder mode, the current preset's row showing its buttons beside the handles.
                root->presetsController()->toggleReorder();
                check(prefix + "-" + name + "-reorder");
                root->presetsController()->toggleReorder();
                continue;
            }
            if (pane == ChildView::moreView) {
                // The longest name the shipped sounds have, as the layer buttons show it.
                settle();
                root->moreController()->layer1SoundButton.lock()->setTitle("1: " + longestSoundName());
                root->moreController()->layer2SoundButton.lock()->setTitle("2: " + longestSoundName());
            }
            check(prefix + "-" + name);
        }
        if (!popUps) return;
        root->switchToChildView(ChildView::mainView);
        for (const char* segue : {"SegueToSave", "SegueToSettingsPopOver", "SegueToKeySettingsPopOver", "SegueToMod",
                                  "SegueToVelocityPopOver", "SegueToIntro"}) {
            root->performSegue(segue, root);
            check(prefix + "-" + segue);
            dismissAll();
        }
        root->switchToChildView(ChildView::moreView);
        settle();
        root->moreController()->soundPickerOneTapped();
        check(prefix + "-SegueToSoundPicker");
        dismissAll();
        // The mail sheet as the about pane's "Contact Us" opens it where mail can be sent.
        root->switchToChildView(ChildView::aboutView);
        settle();
        auto mail = std::make_shared<MFMailComposeViewController>();
        mail->setToRecipients({"someone@example.org"});
        mail->setSubject("Tessaline");
        mail->setMessageBody("", false);
        root->aboutController()->present(mail, false);
        check(prefix + "-mail");
        dismissAll();
        root->switchToChildView(ChildView::presetsView);
        settle();
        root->presetsController()->performSegue("SegueToBankEdit", root->presetsController());
        check(prefix + "-SegueToBankEdit");
        dismissAll();
        root->switchToChildView(ChildView::mainView);
        settle();
    }

    static std::string longestSoundName() {
        std::ifstream in(std::string(BRINDLE_SOURCE_DIR) + "/assets/Tessaline_Assets/Sounds/TessalineSFZDB.tsv");
        std::string line, longest;
        std::getline(in, line);
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const std::string name = line.substr(line.rfind('\t') + 1);
            if (name.size() > longest.size()) longest = name;
        }
        return longest;
    }

    static constexpr const char* kLongInfoText =
        "A layered electric piano: the first layer is a bright tine sound with a short release, the "
        "second a soft string pad that fades in over two seconds. The mod wheel opens the filter of "
        "both layers; velocity brings out the bark of the tines.";

    std::unique_ptr<ContainerFixture> container;
    std::shared_ptr<PresetsManager> manager;
    std::unique_ptr<UITestDriver> driver;
    std::shared_ptr<ParentController> root;
    const std::string folder = std::string(BRINDLE_BINARY_DIR) + "/screens";
};

TEST_F(ScreenFitTest, EveryScreenFitsInBothLayoutsAtBothScalesWithAndWithoutTheKeyboard) {
    const Layout layouts[] = {{"pad", false, {1024, 768}, 1, false},
                              {"pad@2x", false, {1024, 768}, 2, false},
                              {"phone", true, {736, 414}, 1, false},
                              {"phone@2x", true, {736, 414}, 2, false}};
    for (const auto& layout : layouts) {
        makeRoot(layout);
        for (bool keyboard : {true, false})
            for (int octaves : {2, 4, 8}) {
                setKeyboard(keyboard, octaves);
                const std::string prefix =
                    layout.name + (keyboard ? "-keys" : "-nokeys") + std::to_string(octaves);
                // The pop-ups do not change with the octaves but for the keys' own.
                checkEveryScreen(prefix, octaves == 2);
                if (octaves != 2) {
                    root->performSegue("SegueToKeySettingsPopOver", root);
                    check(prefix + "-SegueToKeySettingsPopOver");
                    dismissAll();
                }
            }
    }
}

TEST_F(ScreenFitTest, TheStandaloneWindowShowsEveryScreenWholeAtItsSizes) {
    const CGSize smallest = padMinimumPixelSize();
    const Layout layouts[] = {{"standalone-1024x768", false, {1024, 768}, 1, true},
                              {"standalone-1600x1000", false, {1600, 1000}, 1, true},
                              {"standalone-minimum", false, smallest, 1, true}};
    for (const auto& layout : layouts) {
        makeRoot(layout);
        setKeyboard(true, 2);
        checkEveryScreen(layout.name, true);
    }
}
}  // namespace
