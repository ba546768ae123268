/*
 * Offers a root screen that embeds the main pane as its only child, fills itself with the pane's
 * view and forwards its own appearance callbacks to it. The conductor can reach the pane by two
 * ways: with the pane's creation in loadView, or later through passConductorToPanes.
 */
#include "tessaline/screens/MainPaneRootScreen.hpp"

#include "platform/uikit/UIDevice.hpp"
#include "platform/uikit/UIScreen.hpp"
#include "platform/uikit/UIStoryboard.hpp"
#include "tessaline/screens/MainController.hpp"
#include "tessaline/screens/PaneScenes.hpp"

void MainPaneRootScreen::registerIfNone() {
    // A loader registered earlier wins, so a program with its own root screen must register it
    // before this call.
    if (AudioUnitViewController::hasRootScreenLoader()) return;
    AudioUnitViewController::registerRootScreenLoader(
        {[] {
             return UIDevice::current().userInterfaceIdiom() == UIUserInterfaceIdiom::phone ? InterfaceIdiom::phone
                                                                                            : InterfaceIdiom::pad;
         },
         [](const std::string&, const std::string&) -> std::shared_ptr<AudioUnitRootScreen> {
             return std::make_shared<MainPaneRootScreen>();
         }});
}

void MainPaneRootScreen::loadView() {
    registerPaneStoryboard();
    auto root = std::make_shared<UIView>(UIScreen::main().bounds());
    pane = std::static_pointer_cast<MainController>(
        UIStoryboard::named("Panes")->instantiateViewController(paneSceneIdentifier("MainPanel")));
    // Set before the pane's view is asked for below, as that request loads the view.
    pane->conductor = conductor;
    addChild(pane);
    const auto view = pane->view();
    view->setFrame(root->bounds());
    view->setAutoresizingMask(UIViewAutoresizing::flexibleWidth | UIViewAutoresizing::flexibleHeight);
    root->addSubview(view);
    pane->didMove(std::static_pointer_cast<UIViewController>(shared_from_this()));
    setView(root);
}

// These four use the pane unchecked and so rely on loadView having run.
void MainPaneRootScreen::viewWillAppear(bool animated) { pane->beginAppearance(true, animated); }
void MainPaneRootScreen::viewDidAppear(bool animated) { pane->endAppearance(true, animated); }
void MainPaneRootScreen::viewWillDisappear(bool animated) { pane->beginAppearance(false, animated); }
void MainPaneRootScreen::viewDidDisappear(bool animated) { pane->endAppearance(false, animated); }

void MainPaneRootScreen::passConductorToPanes() {
    if (!pane) return;  // the pane takes the conductor when it is made
    pane->conductor = conductor;
    // The refresh comes last so that the controls are already bound to the new conductor's
    // parameters.
    pane->bindParameters();
    pane->setupOutputPlot();
    pane->refreshControls();
}
