// The root screen and the engine both ways: keyboard notes to both layers, and the engine's
// notices back into the keyboard, the pads and the display label.
#include <any>

#include "platform/foundation/DispatchQueue.hpp"
#include "platform/uikit/UIImage.hpp"
#include "tessaline/audio/Conductor.hpp"
#include "tessaline/audio/LocalNotificationCenter.hpp"
#include "tessaline/presets/PresetsManager.hpp"
#include "tessaline/screens/PaneLayout.hpp"
#include "tessaline/screens/ParentController.hpp"

namespace {
// Gives the value under a key when the key is present and holds exactly a T. A missing key or
// another type gives none, since any_cast does not convert: a double stored under "pitchBend" is
// not found when a float is asked for.
template <class T>
std::optional<T> valueAt(const NSUserInfo& info, const char* key) {
    const auto it = info.find(key);
    if (it == info.end()) return std::nullopt;
    if (const T* v = std::any_cast<T>(&it->second)) return *v;
    return std::nullopt;
}
}  // namespace

// Plays one key on both layers with the conductor's current input channel. The velocity goes
// through as it came, without the conductor's taper. Without a conductor the key is dropped.
void ParentController::noteOn(std::uint8_t note, std::uint8_t velocity, int offset) {
    if (!conductor) return;
    auto& core = *conductor->instrument->core;
    const std::uint8_t channel = conductor->midiChannelIn;
    // The clamp comes before the cast, because a negative offset turned into an unsigned number
    // would be a time far in the future: -1 would become the largest 64-bit value. Here it becomes
    // 0.
    const auto at = static_cast<std::uint64_t>(std::max(offset, 0));
    core.playLayer1(note, velocity, channel, at);
    core.playLayer2(note, velocity, channel, at);
}

void ParentController::noteOff(std::uint8_t note, int offset) {
    if (!conductor) return;
    auto& core = *conductor->instrument->core;
    const std::uint8_t channel = conductor->midiChannelIn;
    const auto at = static_cast<std::uint64_t>(std::max(offset, 0));
    core.stopLayer1(note, channel, at);
    core.stopLayer2(note, channel, at);
}

void ParentController::observeNotifications() {
    auto& center = LocalNotificationCenter::shared().center;
    // The handlers hold the root weakly, so a registration does not keep the screen alive, and a
    // post that arrives after it has gone does nothing.
    const auto weak = weakSelf();
    const auto observe = [&](const std::string& name, void (ParentController::*handler)(const NSNotification&),
                             const void* object = nullptr) {
        // The conductor posts on the MIDI and control threads too; `conductor` and the views are
        // assigned and read on the main thread, so those posts are handled there.
        observers_.push_back(center.addObserver(name, object, [weak, handler](const NSNotification& n) {
            // Off the main thread the notice is copied into the block, because the reference ends
            // with the post. Its sender is carried along as a bare address, which the handlers
            // compare without following it.
            if (!DispatchQueue::isMainThread()) {
                DispatchQueue::main().async([weak, handler, n] {
                    if (const auto self = weak.lock()) ((*self).*handler)(n);
                });
                return;
            }
            if (const auto self = weak.lock()) ((*self).*handler)(n);
        }));
    };
    // The parameters share one handler. It learns which one changed from the "param" entry, not
    // from the notice's name.
    for (const auto p : BaseParameter::allCases()) observe(p.identifier(), &ParentController::receivedNotif);
    observe(KeyPressedViaMIDI, &ParentController::receivedNoteOn);
    observe(KeyReleasedViaMIDI, &ParentController::receivedNoteOff);
    observe(ModWheelViaMIDI, &ParentController::receivedModwheel);
    observe(PitchBendViaMIDI, &ParentController::receivedPitchbend);
    observe(PresetLoaded, &ParentController::presetLoadedNotification);
    observe("MIDIKnobTouched", &ParentController::MIDIKnobTouched);
    // A host's controllers, for MIDI learn inside a host; the sender is checked in the handler,
    // since the conductor may be handed over later.
    observe(MIDIController, &ParentController::receivedHostController);
}

// Passes on the contents of a notice when this root's conductor sent it. The sender is matched by
// the address of the conductor's uid, not by its text, so a second conductor's posts are left
// alone even if the text were equal. No sender or no conductor gives none.
std::optional<NSUserInfo> ParentController::ownUserInfo(const NSNotification& n) const {
    if (!n.object || !conductor || n.object != static_cast<const void*>(&conductor->uid)) return std::nullopt;
    return n.userInfo;
}

void ParentController::receivedNoteOn(const NSNotification& n) {
    const auto info = ownUserInfo(n);
    if (!info) return;
    const auto key = valueAt<std::uint8_t>(*info, "key");
    if (!key) return;
    // The view is touched in a later turn of the main queue, and both the root and the keyboard
    // may be gone by then, so each is locked again. The final false marks an echo: the key lights
    // up without a note being sent back to the layers.
    DispatchQueue::main().async([weak = weakSelf(), key = *key] {
        if (const auto self = weak.lock())
            if (const auto k = self->keyboardView.lock()) k->pressAdded(key, 127, false);
    });
}

void ParentController::receivedNoteOff(const NSNotification& n) {
    const auto info = ownUserInfo(n);
    if (!info) return;
    const auto key = valueAt<std::uint8_t>(*info, "key");
    if (!key) return;
    DispatchQueue::main().async([weak = weakSelf(), key = *key] {
        if (const auto self = weak.lock())
            if (const auto k = self->keyboardView.lock()) k->pressRemoved(key, nullptr, false);
    });
}

void ParentController::receivedModwheel(const NSNotification& n) {
    const auto info = ownUserInfo(n);
    if (!info) return;
    const auto v = valueAt<std::uint8_t>(*info, "modwheel");
    if (!v) return;
    DispatchQueue::main().async([weak = weakSelf(), v = *v] {
        const auto self = weak.lock();
        if (!self) return;
        const auto pad = self->modWheelPad.lock();
        if (!pad) return;
        // The wheel's 0 to 127 becomes 0 to 1, so 64 gives about 0.504. The value is set before
        // the marker is placed, because the marker's place is read back from the pad.
        pad->setVerticalValue(v / 127.0);
        pad->placeMarkerAt(pad->verticalValue());
    });
}

void ParentController::receivedPitchbend(const NSNotification& n) {
    const auto info = ownUserInfo(n);
    if (!info) return;
    const auto x = valueAt<float>(*info, "pitchBend");
    if (!x) return;
    DispatchQueue::main().async([weak = weakSelf(), x = *x] {
        const auto self = weak.lock();
        if (!self) return;
        const auto pad = self->pitchPad.lock();
        // The bend moves the marker alone. The pad's own value stays as it was, so the echo is not
        // taken for a touch.
        if (pad) pad->placeMarkerAt(x);
    });
}

void ParentController::receivedNotif(const NSNotification& n) {
    const auto info = ownUserInfo(n);
    if (!info) return;
    const auto value = valueAt<float>(*info, "normalized");
    const auto parameter = valueAt<BaseParameter>(*info, "param");
    // Both entries are needed to write the line; a notice that carries "normalized" without
    // "param" leaves the label alone.
    if (!value || !parameter || !conductor) return;
    const auto all = conductor->allParameters();
    if (std::none_of(all.begin(), all.end(), [&](const InstrumentParameter* p) { return p->baseParameter == *parameter; }))
        return;
    displayMessage(parameter->displayName() + ": " + parameter->displayValue(*value));
}

void ParentController::restoreArrowImages() {
    const auto bundle = PaneStyle::imageBundle().get();
    if (const auto l = leftButton.lock()) l->setImage(UIImage::named("left-arrow", bundle));
    if (const auto r = rightButton.lock()) r->setImage(UIImage::named("right-arrow", bundle));
}

// Takes a loaded preset into the label, the mod wheel's destination and the stored record. The
// sender check runs first, at once; the rest is queued with its own copy of the preset.
void ParentController::presetLoadedNotification(const NSNotification& n) {
    // Two nones count as equal: a root without a conductor takes the posts without a sender.
    const void* own = conductor ? static_cast<const void*>(&conductor->uid) : nullptr;
    if (n.object != own) return;
    const auto preset = valueAt<InstrumentPreset>(n.userInfo, "preset");
    if (!preset) return;
    // A program change posts on the MIDI thread: everything past the check runs on the main queue.
    DispatchQueue::main().async([weak = weakSelf(), p = *preset] {
        const auto self = weak.lock();
        if (!self) return;
        // The arrows get their pictures back half a second later. This block holds the root
        // strongly, so the root lives at least until it has run.
        DispatchQueue::main().asyncAfter(0.5, [self] { self->restoreArrowImages(); });
        self->displayMessage(p.name);
        if (self->conductor) self->conductor->setModwheelDest(p.modWheelDestination);
        // The index comes from the conductor's current preset, not from the one in the notice, so
        // whoever posts must have made the preset current first. With no browser list the preset's
        // position is taken, or 0 when there is none.
        const auto current = self->conductor ? self->conductor->currentPreset() : std::nullopt;
        if (self->presetsList)
            self->presetsList->noteCurrentPreset(*self->appSettings, current);
        else
            self->appSettings->currentPresetIndex = current ? current->position : 0;
        self->storeAppSettings();
    });
}

void ParentController::MIDIKnobTouched(const NSNotification&) { displayMessage("MIDI Learn: Move control on device"); }

void ParentController::receivedHostController(const NSNotification& n) {
    // Here the sender is the conductor itself, not its uid as in the other notices.
    if (!conductor || n.object != static_cast<const void*>(conductor.get())) return;
    const auto controller = valueAt<std::uint8_t>(n.userInfo, "controller");
    const auto channel = valueAt<std::uint8_t>(n.userInfo, "channel");
    if (!controller || !channel) return;
    midiLearn(*controller, *channel);
}

void ParentController::receivedMIDIController(std::uint8_t controller, std::uint8_t, std::uint8_t channel, MIDIPortID,
                                              MIDITimeStamp) {
    midiLearn(controller, channel);
}

void ParentController::midiLearn(std::uint8_t controller, std::uint8_t channel) {
    // Controllers from the MIDI input come on the MIDI thread, where `conductor` (the main
    // thread's) is not read but the one last handed to the panes.
    const auto c = DispatchQueue::isMainThread() ? conductor : midiConductor.load();
    // A controller counts on the conductor's own channel, or on any channel in omni mode. With the
    // input on 2 and omni off, one from channel 5 is dropped.
    if (!c || (channel != c->midiChannelIn.load() && !c->omniMode.load())) return;
    DispatchQueue::main().async([weak = weakSelf(), controller] {
        const auto self = weak.lock();
        if (!self) return;
        const auto learn = self->midiLearnButton.lock();
        if (!learn || !learn->isSelected()) return;
        // A knob that takes the controller is made inactive straight away, so the next controller
        // to arrive does not replace it. The new number replaces the whole list: {20} becomes
        // {74}.
        for (const auto& k : self->midiKnobs) {
            if (!k->isActive()) continue;
            if (const auto p = k->parameter()) {
                if (self->conductor) self->conductor->setMIDIControllers(p->baseParameter, {controller});
                else p->midiControllers = {controller};
            }
            k->setIsActive(false);
            k->refreshHotspotBorder();
        }
    });
}
