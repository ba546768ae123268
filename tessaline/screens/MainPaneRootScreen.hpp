#pragma once
// The root screen the extension's view shows while the program registers no other: the main
// pane, embedded whole and following its parent's size, on the conductor it is handed.
#include <memory>

#include "platform/uikit/UIViewController.hpp"
#include "tessaline/audiounit/AudioUnitViewController.hpp"

class MainController;

class MainPaneRootScreen : public UIViewController, public AudioUnitRootScreen {
public:
    // Registers it as the extension's root screen unless a loader is registered already.
    static void registerIfNone();

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void passConductorToPanes() override;

    std::shared_ptr<MainController> pane;
};
