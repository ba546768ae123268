/*
 * Fills in a pop-over's controller just before its segue shows it. prepareRootSegue gathers the
 * root's conductor, keyboard, anchor buttons and delegates into a RootSegueContext, and
 * prepareRootPopover picks a branch by segue identifier, copies current values into the
 * destination and calls place for its looks. Four of the five pop-overs report to a
 * RootPopoverOwner that ownerFor keeps in a list shared by all calls, while the save pop-over
 * reports to the root itself.
 */
#include "tessaline/screens/RootSegues.hpp"

#include <algorithm>
#include <vector>

#include "brindle/internals/BRLog.hpp"
#include "platform/uikit/UIPopoverPresentationController.hpp"
#include "tessaline/screens/InfoController.hpp"
#include "tessaline/screens/ParentController.hpp"
#include "tessaline/screens/RootPopovers.hpp"

namespace {
// Dividing by 255.0 rather than 255 keeps the fraction: 34 becomes about 0.133, where integer
// division would give 0.
constexpr UIColor rgb(int r, int g, int b, double alpha = 1) { return UIColor(r / 255.0, g / 255.0, b / 255.0, alpha); }

// Size, pop-over colour and anchor of a destination.
void place(UIViewController& destination, std::optional<CGSize> size, UIColor colour,
           const std::shared_ptr<UIView>& anchor) {
    // The size is set before the pop-over check, so it also applies to a destination that has no
    // popover presentation controller.
    if (size) destination.setPreferredContentSize(*size);
    const auto popover = destination.popoverPresentationController();
    if (!popover) return;
    popover->setBackgroundColor(colour);
    if (anchor) {
        popover->setSourceView(anchor);
        // The source rect is in the source view's own coordinates, so its bounds make the pop-over
        // point at the whole button.
        popover->setSourceRect(anchor->bounds());
    }
}

// Returns null after logging when the destination is not a C; callers must test the result before
// using it.
template <class C>
std::shared_ptr<C> destinationAs(UIStoryboardSegue& segue) {
    auto d = std::dynamic_pointer_cast<C>(segue.destination());
    if (!d) BRLog("the destination of " + segue.identifier() + " is of another class than the segue's");
    return d;
}
}  // namespace

// An identifier that matches no branch leaves the destination untouched. The conductor and
// keyboard may both be null, so the branches test them before reading.
void prepareRootPopover(const RootSegueContext& context, UIStoryboardSegue& segue) {
    const std::string& id = segue.identifier();
    const auto& conductor = context.conductor;
    if (id == "SegueToSave") {
        auto d = std::dynamic_pointer_cast<PresetSavePopOver>(segue.destination());
        if (!d) return;
        d->delegate = context.presetDelegate;
        const auto current = conductor ? conductor->currentPreset() : std::nullopt;
        // The fallback name covers both a missing conductor and a conductor without a current
        // preset.
        d->presetName = current ? current->name : "New Preset";
        // Alpha 0 makes the background fully transparent; with no size and no anchor, those
        // settings stay as the destination already has them.
        place(*d, std::nullopt, rgb(34, 34, 34, 0), nullptr);
    } else if (id == "SegueToKeySettingsPopOver") {
        auto d = destinationAs<PopUpKeySettingsController>(segue);
        if (!d) return;
        d->delegate = context.keySettingsDelegate;
        // Without a keyboard the pop-up keeps its own initial values.
        if (const auto& k = context.keyboard) {
            d->octaveRange = k->octaveCount;
            d->labelMode = k->labelMode;
            d->darkMode = k->darkMode;
        }
        place(*d, CGSize{410, 408}, rgb(17, 17, 17), context.configureKeyboardButton);
    } else if (id == "SegueToSettingsPopOver") {
        auto d = destinationAs<PopUpMIDIController>(segue);
        if (!d) return;
        d->delegate = context.midiSettingsDelegate;
        if (!conductor) return;
        // Omni mode is passed as channel -1 and hides the stored channel: with midiChannelIn at 3,
        // the pop-up gets 3 when omni is off and -1 when it is on.
        d->userChannelIn = conductor->omniMode.load() ? -1 : conductor->midiChannelIn.load();
        d->backgroundAudioEnabled = conductor->backgroundAudioEnabled.load();
        d->midiSources = conductor->midiInputs();
        place(*d, CGSize{660, 330}, rgb(17, 17, 17), context.settingsButton);
    } else if (id == "SegueToVelocityPopOver") {
        auto d = destinationAs<PopUpVelocityController>(segue);
        if (!d) return;
        d->delegate = context.velocityDelegate;
        if (const auto& k = context.keyboard) d->velocitySetting = k->velocitySetting;
        // The stored taper is matched to a nearest setting, starting from 1.0 when there is no
        // conductor.
        d->velocityTaperSetting = nearestVelocityTaper(conductor ? conductor->velocityTaper.load() : 1.0);
        place(*d, CGSize{340, 330}, rgb(17, 17, 17), context.velocityButton);
    } else if (id == "SegueToMod") {
        auto d = destinationAs<PopUpMODController>(segue);
        if (!d) return;
        d->delegate = context.modWheelDelegate;
        d->modWheelDestination = conductor ? conductor->modwheelDest().rawValue() : 0;
        d->pitchBendUpperSemitones = conductor ? conductor->pitchBendUpperSemitones.load() : 2.0f;
        // The sign flips here: a conductor value of 2 reaches the pop-up as -2, the same as the
        // fallback.
        d->pitchBendLowerSemitones = conductor ? -conductor->pitchBendLowerSemitones.load() : -2.0f;
        place(*d, CGSize{380, 340}, rgb(40, 40, 40), context.wheelsButton);
    }
}

std::vector<UIStoryboardScene> rootPopOverScenes() {
    return {PresetSavePopOver::scene(),       PopUpMIDIController::scene(), PopUpKeySettingsController::scene(),
            PopUpMODController::scene(),      PopUpVelocityController::scene(), InfoController::introScene(),
            InfoController::midiTipsScene()};
}


namespace {
// The pop-ups hold their owner weakly: one owner per root screen, kept while that root lives.
std::shared_ptr<RootPopoverOwner> ownerFor(ParentController& root) {
    static std::vector<std::pair<std::weak_ptr<ParentController>, std::shared_ptr<RootPopoverOwner>>> owners;
    // Entries of dead roots are dropped on the next call, not when the root dies, so an owner can
    // outlast its root for a while.
    std::erase_if(owners, [](const auto& entry) { return entry.first.expired(); });
    for (const auto& [r, owner] : owners)
        if (r.lock().get() == &root) return owner;
    // The root must already be held by a shared_ptr for shared_from_this to work. The hooks
    // capture only this weak pointer: the static list holds the owner strongly, so a strong
    // capture would keep the root alive forever and its entry would never expire.
    const std::weak_ptr<ParentController> weak =
        std::static_pointer_cast<ParentController>(root.UIViewController::shared_from_this());
    // Each hook locks the root when it is called, so it sees the conductor, keyboard or knobs of
    // that moment, and gives null, an empty list or no action once the root is gone.
    auto owner = std::make_shared<RootPopoverOwner>(RootPopoverOwner::Hooks{
        [weak] {
            const auto r = weak.lock();
            return r ? r->conductor : nullptr;
        },
        [weak] {
            const auto r = weak.lock();
            return r ? r->keyboardView.lock() : nullptr;
        },
        [weak] {
            const auto r = weak.lock();
            return r ? r->midiKnobs : std::vector<std::shared_ptr<MIDIKnob>>{};
        },
        [weak] {
            if (const auto r = weak.lock()) r->saveAppSettings();
        },
        {}});
    owners.emplace_back(weak, owner);
    return owner;
}
}  // namespace

// The sender is ignored. The locked views are held by the local context during the call, and a
// view that no longer exists simply arrives as null, which place accepts as no anchor.
void prepareRootSegue(ParentController& root, UIStoryboardSegue& segue, const std::shared_ptr<UIResponder>&) {
    const auto owner = ownerFor(root);
    RootSegueContext context;
    context.conductor = root.conductor;
    context.keyboard = root.keyboardView.lock();
    context.configureKeyboardButton = root.configureKeyboardButton.lock();
    context.settingsButton = root.settingsButton.lock();
    context.velocityButton = root.velocityButton.lock();
    context.wheelsButton = root.wheelsButton.lock();
    context.presetDelegate = std::static_pointer_cast<ParentController>(root.UIViewController::shared_from_this());
    context.keySettingsDelegate = owner;
    context.midiSettingsDelegate = owner;
    context.velocityDelegate = owner;
    context.modWheelDelegate = owner;
    prepareRootPopover(context, segue);
}
