#pragma once
// The root screen's pop-over segues: the destinations' scenes in the storyboard "Parent" and how
// each destination is set up before it shows.
#include <memory>
#include <vector>

#include "platform/uikit/UIStoryboard.hpp"

class ParentController;

// Sets up the destination of one of the root screen's segues ("SegueToSave",
// "SegueToSettingsPopOver", "SegueToKeySettingsPopOver", "SegueToMod", "SegueToVelocityPopOver",
// "SegueToIntro").
void prepareRootSegue(ParentController& root, UIStoryboardSegue& segue, const std::shared_ptr<UIResponder>& sender);

// The destination scenes the storyboard "Parent" holds besides the root controller's own:
// "PresetSavePopOver", "PopUpMIDIController", "PopUpKeySettingsController", "PopUpMODController",
// "PopUpVelocityController", "IntroController".
std::vector<UIStoryboardScene> rootPopOverScenes();
