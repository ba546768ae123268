// The root screen's preset buttons and the save pop-over's answer.
#include <cmath>
#include <cstdio>
#include <numbers>

#include "platform/foundation/OSLogSink.hpp"
#include "platform/uikit/UIView.hpp"
#include "tessaline/audio/Conductor.hpp"
#include "tessaline/audio/LocalNotificationCenter.hpp"
#include "tessaline/presets/PresetsManager.hpp"
#include "tessaline/screens/ParentController.hpp"
#include "tessaline/screens/PopUpStyle.hpp"
#include "tessaline/screens/PresetsController.hpp"

namespace {
void deboog(const std::string& text) {
    os_log_console("deboog: " + text);
}
}  // namespace

// Tells of unreadable banks once per root. The flag is set only when there is something to tell,
// so an early call, before the list is there, does not use it up.
void ParentController::tellOfUnreadableBanks() {
    if (toldOfUnreadableBanks_ || !presetsList || presetsList->unreadableBanks().empty()) return;
    toldOfUnreadableBanks_ = true;
    const auto& banks = presetsList->unreadableBanks();
    std::string message;
    for (const auto& bank : banks) {
        // A path may break after each slash, hyphen, dot or underscore: a long one wraps between
        // its parts instead of running out of the alert or breaking inside one.
        std::string path;
        // The path is walked byte by byte. That cannot split a character in UTF-8, since the four
        // separators are ASCII and do not occur inside a longer sequence.
        for (const char c : bank.path) {
            path += c;
            if (c == '/' || c == '-' || c == '.' || c == '_') path += "\u200B";
        }
        message += (message.empty() ? "" : "\n\n") + std::string("The bank \u201C") + bank.name +
                   "\u201D could not be read, so its presets are not shown. Its file is kept as it was: " + path;
    }
    message += "\n\nThe other banks are shown as usual.";
    // The alert goes on the topmost presented controller, because one that already presents
    // another cannot present the alert as well.
    std::shared_ptr<UIViewController> top = self();
    while (const auto above = top->presentedViewController()) top = above;
    PopUpStyle::presentOkAlert(*top, banks.size() == 1 ? "A Bank Could Not Be Read" : "Banks Could Not Be Read", message);
}

void ParentController::leftPresetPressed() { presetsController()->selectPreviousPreset(); }
void ParentController::rightPresetPressed() { presetsController()->selectNextPreset(); }

// Two half turns bring the dice back to the angle it started from, so repeated presses do not
// leave it tilted.
void ParentController::spinDiceButton() {
    const auto dice = diceButton.lock();
    if (!dice) return;
    dice->setTransform(dice->transform().rotated(std::numbers::pi));
    dice->setTransform(dice->transform().rotated(std::numbers::pi));
}

void ParentController::randomPressed() {
    UIView::animate(0.4, [weak = weakSelf()] {
        if (const auto self = weak.lock()) self->spinDiceButton();
    });
    const auto browser = presetsController();
    const auto preset = browser->randomPreset();
    // An empty choice leaves the sound as it is. Otherwise the values are applied first and the
    // preset is made current after them.
    if (preset && browser->conductor) {
        browser->conductor->applyPresetValues(*preset);
        browser->conductor->setCurrentPreset(*preset);
    }
}

// Finishes the save pop-over in one of three ways: renames the current preset, overwrites it with
// a fresh snapshot, or appends a snapshot to the shown bank. Each failure shows an alert, and a
// return before the end leaves the conductor's current preset as it was.
void ParentController::didFinishEditing(const std::string& name, bool isEditingPreset) {
    if (!conductor) {
        deboog("didFinishEditing fail - conductor isNil:");
        return;
    }
    const auto parameters = conductor->allParameters();
    // With nothing current, a snapshot under the typed name stands in. No bank holds its uid yet,
    // so a save then takes the appending way.
    InstrumentPreset preset = conductor->currentPreset().value_or(
        InstrumentPreset::snapshot(name, parameters, InstrumentPreset::kDefaultInfoText, 0, 0, ModwheelDestination::vibrato));
    const auto browser = presetsController();
    if (isEditingPreset) {
        std::vector<std::string> unwritten;
        const auto renamed = presetsList->renamePreset(preset, name, &unwritten);
        // A rename can succeed while a bank could not be written. The alert names the first such
        // bank, and the new name is still taken up when there is one.
        if (!unwritten.empty()) {
            showAlert("Could Not Save", "The bank \"" + unwritten.front() + "\" could not be written.");
            if (!renamed) return;
        }
        if (!renamed) {
            deboog("newName was same as old " + name);
            showAlert("Could Not Rename", "No bank holds the preset \"" + preset.name + "\".");
            return;
        }
        preset.name = *renamed;
    } else {
        const auto all = presetsList->allPresets();
        const auto stored = std::find_if(all.begin(), all.end(), [&](const InstrumentPreset& p) { return p.uid == preset.uid; });
        // Overwriting needs the same name and a uid that some bank holds. Saving "My Sound" twice
        // therefore leaves the bank's count as it was, while a changed name adds a preset.
        if (preset.name == name && stored != all.end()) {
            // An overwrite keeps the stored description; a new preset begins with an empty one.
            auto s = InstrumentPreset::snapshot(name, parameters, stored->infoText, 0, 0, conductor->modwheelDest());
            if (!presetsList->updatePreset(*stored, s)) {
                showAlert("Could Not Save", "The preset \"" + name + "\" could not be written.");
                return;
            }
            preset = s;
        } else {
            auto s = InstrumentPreset::snapshot(name, parameters, "", 0, 0, conductor->modwheelDest());
            // This is a copy of the bank, so the append below stays out of the loaded list until
            // the commit has succeeded.
            PresetBank bank = browser->visibleBank();
            const auto uids = bank.presetUIDs();
            if (std::find(uids.begin(), uids.end(), s.uid) == uids.end()) bank.presets.push_back(s);
            // The bank is written first: when that fails nothing changes.
            if (!presetsList->commitBank(bank)) {
                showAlert("Could Not Save", "The bank \"" + bank.name + "\" could not be written.");
                return;
            }
            preset = s;
            // As stored, with its place in the bank.
            if (const PresetBank* saved = presetsList->loaded(bank.uuid)) {
                browser->selectCollection(*saved);
                for (const auto& p : saved->presets)
                    if (p.uid == s.uid) preset = p;
            }
        }
    }
    // From here the preset is the conductor's current one before the notice goes out, which the
    // handler relies on when it reads the current position.
    conductor->replaceCurrentPreset(preset);
    if (const auto table = browser->presetsTableView.lock()) table->reloadData();
    browser->reloadPresets();
    // With the instrument's uid, so the display label follows too.
    LocalNotificationCenter::shared().center.post(PresetLoaded, &conductor->uid, {{"preset", preset}});
}
