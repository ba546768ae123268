#pragma once
// The standalone program's steps of the root screen's life. Nobody else owns an engine here, so
// the load makes the Conductor, makes its final DC block the engine's output, sets the playback
// session up, starts the engine on the device and subscribes the MIDI listeners and the
// Conductor's application-state observers. The first appearance also applies the preset chosen
// last (by its uid and bank); every appearance shows the introduction on the first run, stores the
// settings and, on a phone, toggles the keyboard half a second later. On a pad (a desktop is one)
// the 1024 × 768 layout is scaled to the window and follows its resizes (PadLayout.hpp).
// Decided here: every engine and session failure is logged and left; the steps go on.
#include <functional>
#include <memory>

#include "tessaline/screens/ParentController.hpp"

class Conductor;

class StandaloneLifeCycle : public RootLifeCycle {
public:
    void viewDidLoad(ParentController& root) override;
    void viewWillAppear(ParentController& root, bool animated) override;
    void viewDidAppear(ParentController& root, bool animated) override;
    void viewWillTransition(ParentController& root, CGSize size) override;

    // Applies the preset the settings name as chosen last (`PresetsManager::storedCurrentPreset`:
    // by uid and bank, by position only for settings without a uid); false (values untouched)
    // when there is none.
    static bool applyStoredPreset(ParentController& root);
    // How the load makes its Conductor (tests give theirs); `Conductor::create` by default.
    static std::function<std::shared_ptr<Conductor>()>& makeConductor();
};

// Makes this process the standalone program: its life cycle, the screens' storyboards.
void installStandalone();
// The program's way out, once its main loop has ended: the settings stored, the engine stopped,
// every MIDI port closed.
void quitStandalone(const std::shared_ptr<UIViewController>& root);
