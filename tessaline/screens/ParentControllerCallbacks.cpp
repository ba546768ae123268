// The root screen's control callbacks: pane buttons, pop-over buttons, octave, hold, MIDI panic,
// MIDI learn and the two pads.
#include <cmath>

#include "platform/uikit/UIAlertController.hpp"
#include "tessaline/audio/Conductor.hpp"
#include "tessaline/screens/ParentController.hpp"

namespace {
// Puts a button back to its off state: value 0 and not selected. A null button is ignored, so
// callers can pass the result of a weak outlet's `lock()` directly.
void release(const std::shared_ptr<ValueButton>& b) {
    if (!b) return;
    b->setValue(0);
    b->setSelected(false);
}
}  // namespace

// Sends note-off for notes 0 to 127 to both layers, up to 256 events, whatever the keyboard
// believes is sounding. Without a conductor nothing is sent; with one, its instrument and core
// must already exist.
void ParentController::layerNoteOffSweep() {
    if (!conductor) return;
    auto& core = *conductor->instrument->core;
    const auto send = core.eventSender();
    // Gives null for a missing sampler or one without an audio unit. The loop skips null units, so
    // one layer can be swept without the other.
    const auto unitOf = [](const std::shared_ptr<BRSampler>& s) -> MusicDeviceComponent {
        if (!s) return nullptr;
        const auto av = s->avAudioUnit();
        return av ? av->audioUnit() : nullptr;
    };
    const MusicDeviceComponent units[2] = {unitOf(core.sampler1), unitOf(core.sampler2)};
    for (UInt32 n = 0; n < 128; ++n)
        for (const auto unit : units)
            if (unit) send(unit, 0x80, n, 0, 0);
}

// The outlets must be connected before this runs, because they are locked here without a check.
// The callback bodies look theirs up again at call time and test them.
void ParentController::setupCallbacks() {
    const auto weak = weakSelf();
    // Each hook holds the root weakly and does nothing once it is gone.
    const auto hook = [weak](auto body) {
        // The locked pointer keeps the root alive until the body returns, so a body may use its
        // reference throughout.
        return [weak, body](double v) {
            if (const auto self = weak.lock()) body(*self, v);
        };
    };
    // The button is passed as a member pointer and locked only after the segue call, so it keeps
    // its pressed state while `performSegue` runs.
    const auto segueThenRelease = [hook](const char* segue, std::weak_ptr<SynthUIButton> ParentController::*button) {
        return hook([segue, button](ParentController& r, double) {
            r.performSegue(segue, r.self());
            release((r.*button).lock());
        });
    };
    // The reverse order: the button is already off when the segue starts.
    const auto releaseThenSegue = [hook](const char* segue, std::weak_ptr<SynthUIButton> ParentController::*button) {
        return hook([segue, button](ParentController& r, double) {
            release((r.*button).lock());
            r.performSegue(segue, r.self());
        });
    };

    mainButton.lock()->setCallback(hook([](ParentController& r, double) { r.switchToChildView(ChildView::mainView); }));
    moreButton.lock()->setCallback(hook([](ParentController& r, double) { r.switchToChildView(ChildView::moreView); }));
    aboutButton.lock()->setCallback(hook([](ParentController& r, double) { r.switchToChildView(ChildView::aboutView); }));
    saveButton.lock()->setCallback(hook([](ParentController& r, double) { r.performSegue("SegueToSave", r.self()); }));
    octaveStepper.lock()->callback = hook([](ParentController& r, double v) {
        // The stepper value is cut toward zero and shifted by 2: 0 gives first octave 2, and -1
        // gives 1.
        if (const auto k = r.keyboardView.lock()) k->setFirstOctave(static_cast<int>(std::trunc(v)) + 2);
    });
    settingsButton.lock()->setCallback(segueThenRelease("SegueToSettingsPopOver", &ParentController::settingsButton));
    wheelsButton.lock()->setCallback(releaseThenSegue("SegueToMod", &ParentController::wheelsButton));
    velocityButton.lock()->setCallback(segueThenRelease("SegueToVelocityPopOver", &ParentController::velocityButton));
    holdToggle.lock()->setCallback(hook([](ParentController& r, double v) {
        const auto k = r.keyboardView.lock();
        if (!k) return;
        // The mode flips on each call and is not taken from `v`. A value of 0 additionally sweeps
        // the samplers, which reaches notes the keyboard does not track.
        k->holdMode = !k->holdMode;
        if (!k->holdMode) k->allNotesOff();
        if (v == 0) {
            k->allNotesOff();
            r.layerNoteOffSweep();
        }
    }));
    configureKeyboardButton.lock()->setCallback(
        releaseThenSegue("SegueToKeySettingsPopOver", &ParentController::configureKeyboardButton));
    midiPanicButton.lock()->setCallback(hook([](ParentController& r, double) {
        if (const auto k = r.keyboardView.lock()) k->allNotesOff();
        // The samplers hold released notes while their pedal is down: lift it, or those play on.
        if (r.conductor) r.conductor->sustainPedal(false);
        r.layerNoteOffSweep();
        auto alert = UIAlertController::make("Midi Panic", "All notes have been turned off.");
        alert->addAction(UIAlertAction::make("Ok", UIAlertAction::Style::defaultStyle));
        r.present(alert, true);
    }));
    midiLearnButton.lock()->setCallback(hook([](ParentController& r, double) {
        const auto button = r.midiLearnButton.lock();
        const bool on = button && button->isSelected();
        for (const auto& k : r.midiKnobs) {
            k->setMidiLearnMode(on);
            if (!on) {
                k->hotspotView->removeFromSuperview();
                // Clearing the flag lets the next switch-on add a hotspot again; while it is set,
                // no second one is added.
                k->hasHotSpot = false;
                k->setIsActive(false);
                k->refreshHotspotBorder();
            } else if (!k->hasHotSpot) {
                k->addHotspot();
            }
        }
        if (on) {
            r.displayMessage("MIDI Learn: Touch a knob to assign");
        } else {
            r.displayMessage("MIDI Learn Off");
            r.saveAppSettings();
        }
    }));
    modWheelPad.lock()->callback = hook([](ParentController& r, double x) {
        if (!r.conductor) return;
        // Clamping comes before the narrowing cast, which needs a value that fits: 0.5 gives 63,
        // 1.0 gives 127, and 1.2 is held at 127.
        const double v = std::clamp(std::floor(x * 127), 0.0, 127.0);
        r.conductor->setModValue(static_cast<std::uint8_t>(v));
    });
    pitchPad.lock()->callback = hook([](ParentController& r, double x) {
        if (r.conductor) r.conductor->setPitchWheel(static_cast<float>(x));
    });
    // A reset clears the bend in the core and takes precedence when both flags are set. A plain
    // end of touch only sends the pad back to its centre.
    pitchPad.lock()->completionHandler = [weak](double, bool ended, bool reset) {
        const auto r = weak.lock();
        if (!r || !(ended || reset)) return;
        if (reset) {
            if (!r->conductor) return;
            auto& core = *r->conductor->instrument->core;
            core.globalbend = 0;
            core.updatePitchBend();
        } else if (const auto pad = r->pitchPad.lock()) {
            pad->resetToPosition(0.5, 0.5);
        }
    };
}
