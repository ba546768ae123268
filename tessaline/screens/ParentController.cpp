/*
 * Runs the instrument's root screen: it swaps one of four panes into the top container and looks
 * after the keyboard, the message label, the settings and the popovers around it. Loading,
 * appearing and size changes pass through a replaceable RootLifeCycle; the default one builds the
 * views on load and reads the settings at the first appearance. Panes are made when first asked
 * for, cached weakly and given the conductor, and switchToChildView is the one path that puts them
 * on screen. Work that runs later holds the root weakly and does nothing once it is gone.
 */
#include "tessaline/screens/ParentController.hpp"

#include <cstdio>
#include <mutex>

#include "platform/foundation/DispatchQueue.hpp"
#include "platform/foundation/NSException.hpp"
#include "platform/foundation/OSLogSink.hpp"
#include "platform/uikit/UIAlertController.hpp"
#include "platform/uikit/UIDevice.hpp"
#include "platform/uikit/UIGestureRecognizer.hpp"
#include "platform/uikit/UIStoryboard.hpp"
#include "platform/uikit/UIViewAnimator.hpp"
#include "tessaline/audio/Conductor.hpp"
#include "tessaline/audio/LocalNotificationCenter.hpp"
#include "tessaline/presets/PresetsManager.hpp"
#include "tessaline/screens/MainController.hpp"
#include "tessaline/screens/MoreController.hpp"
#include "tessaline/screens/PresetsController.hpp"
#include "tessaline/screens/RootPopovers.hpp"
#include "tessaline/screens/RootSegues.hpp"
#include "tessaline/screens/RootViews.hpp"

namespace {
// A static inside a function is made at its first use, so the life cycle can be set or read even
// while other globals are still being initialised.
std::mutex& lifeCycleMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<RootLifeCycle>& installedLifeCycle() {
    static std::shared_ptr<RootLifeCycle> l;
    return l;
}

bool isPhone() { return UIDevice::current().userInterfaceIdiom() == UIUserInterfaceIdiom::phone; }

template <class Pane>
std::shared_ptr<Pane> paneFrom(std::weak_ptr<Pane>& cache, ChildView which, const std::shared_ptr<Conductor>* conductor) {
    if (auto p = cache.lock()) return p;
    const auto [board, identifier] = ParentController::paneScene(which);
    // The checked cast turns a scene of the wrong class into the exception below, which names the
    // scene, instead of a null pointer met later.
    auto made = std::dynamic_pointer_cast<Pane>(UIStoryboard::named(board)->instantiateViewController(identifier));
    if (!made)
        throw NSException(NSInternalInconsistencyException,
                          "scene " + identifier + " of storyboard " + board + " makes a controller of another class");
    // A pane made after the hand-over (or again, once an earlier one is gone) gets the conductor too.
    if constexpr (requires { made->conductor; })
        if (conductor) made->conductor = *conductor;
    // Only a weak entry is stored: the returned pointer is what keeps a new pane alive until it
    // becomes a child of the root.
    cache = made;
    return made;
}

// Asks the presets manager's owner questions without keeping the root alive.
class RootPresetsDelegate : public PresetManagerDelegate {
public:
    // The settings are also kept here, so that the question still has an answer after the root is
    // gone. While the root lives its own current settings are given.
    explicit RootPresetsDelegate(const std::shared_ptr<ParentController>& root)
        : root_(root), settings_(root->appSettings) {}
    std::shared_ptr<AppSetting> appSettings() override {
        if (auto r = root_.lock()) return r->appSettings;
        return settings_;
    }
    void gatherAndSaveAppSettings() override {
        if (auto r = root_.lock()) r->saveAppSettings();
    }

private:
    std::weak_ptr<ParentController> root_;
    std::shared_ptr<AppSetting> settings_;
};
}  // namespace

// Accepts 0 to 3; -1 and 4 give nothing. The limit has to grow with the enumeration, or a new pane
// would be refused.
std::optional<ChildView> childViewFromRaw(int raw) {
    if (raw < 0 || raw > 3) return std::nullopt;
    return static_cast<ChildView>(raw);
}

// The plug-in's life cycle.
void RootLifeCycle::viewDidLoad(ParentController& root) {
    os_log_console("deboog: Standalone VC didLoad");
    if (auto k = root.keyboardContainerView.lock()) {
        k->setHidden(true);
        k->setUserInteractionEnabled(false);
    }
    root.setUpViews();
}

void RootLifeCycle::viewWillAppear(ParentController& root, bool) {
    // Everything below runs at the first appearance only. A second run would add every knob to the
    // root's list again.
    if (root.isLoaded) return;
    root.loadOrCreateSettings();
    root.collectMIDIKnobs();
    // From here on passConductorToPanes also applies the settings to a conductor that arrives
    // late.
    root.isLoaded = true;
    root.observeNotifications();
    root.chooseFirstRunBufferLength();
}

// Runs at every appearance. The settings are stored last, so that a first-run flag cleared by the
// intro is stored with them.
void RootLifeCycle::viewDidAppear(ParentController& root, bool) {
    root.showIntroOnFirstRun();
    root.tellOfUnreadableBanks();
    root.storeAppSettings();
}

// Setting null brings the default back, because the next lifeCycle() makes a new one.
void ParentController::setLifeCycle(std::shared_ptr<RootLifeCycle> l) {
    std::lock_guard lock(lifeCycleMutex());
    installedLifeCycle() = std::move(l);
}

std::shared_ptr<RootLifeCycle> ParentController::lifeCycle() {
    std::lock_guard lock(lifeCycleMutex());
    if (!installedLifeCycle()) installedLifeCycle() = std::make_shared<RootLifeCycle>();
    // The lock covers the pointer only. The caller's own copy keeps the object alive through its
    // callback even if another one is set meanwhile.
    return installedLifeCycle();
}

ParentController::ParentController(const NSCoder& coder) : UIViewController(coder) { setUpFields(); }
ParentController::ParentController(std::optional<std::string>, const NSBundle*) { setUpFields(); }
ParentController::~ParentController() {
    for (const auto& t : observers_) LocalNotificationCenter::shared().center.removeObserver(t);
    // The Bluetooth button holds the root's view it is anchored in, and the view holds the button.
    if (const auto b = bluetoothButton.lock()) b->anchorPicker(nullptr);
}

void ParentController::setUpFields() {
    // Shared by both constructors. The settings exist from the start, and showIntroOnFirstRun
    // relies on that by reading them without a null check.
    topChildView = ChildView::mainView;
    appSettings = std::make_shared<AppSetting>();
}

// Gives the storyboard's name and then the scene's identifier. On a phone the main and more panes
// change the storyboard, the about pane changes the identifier, and the browser stays the same.
std::pair<std::string, std::string> ParentController::paneScene(ChildView pane) {
    const bool phone = isPhone();
    switch (pane) {
    case ChildView::mainView: return {phone ? "MainPanelPhone" : "MainPanel", "MainController"};
    case ChildView::presetsView: return {"PresetsPanel", "PresetsController"};
    case ChildView::moreView: return {phone ? "MorePanelPhone" : "MorePanel", "MoreController"};
    case ChildView::aboutView: return {"About", phone ? "iPhoneAboutController" : "AboutController"};
    }
    return {"MainPanel", "MainController"};
}

std::shared_ptr<MainController> ParentController::mainController() {
    return paneFrom(mainControllerCache, ChildView::mainView, &conductor);
}
std::shared_ptr<MoreController> ParentController::moreController() {
    return paneFrom(moreControllerCache, ChildView::moreView, &conductor);
}
std::shared_ptr<PresetsController> ParentController::presetsController() {
    // Asked before paneFrom, which fills the cache and would make the answer always false.
    const bool fresh = presetsControllerCache.expired();
    auto pane = paneFrom(presetsControllerCache, ChildView::presetsView, &conductor);
    // Only a newly made browser without a list gets the root's; one that already has a list keeps
    // it.
    if (fresh && !pane->presetsList) pane->presetsList = presetsList;
    return pane;
}
std::shared_ptr<UIViewController> ParentController::aboutController() {
    return paneFrom(aboutControllerCache, ChildView::aboutView, nullptr);
}

void ParentController::passConductorToPanes() {
    midiConductor.store(conductor);
    // The accessors give the conductor only to panes they make, so panes that already exist need
    // these assignments.
    mainController()->conductor = conductor;
    moreController()->conductor = conductor;
    presetsController()->conductor = conductor;
    // A conductor handed over after the settings were read still gets them.
    if (isLoaded && conductor) {
        applySettingsToConductor();
        // Shown after the settings are applied, so that the label names the preset they leave
        // current.
        showCurrentPreset();
    }
}

void ParentController::showCurrentPreset() {
    if (!conductor) return;
    // Without one (a plug-in playing its host's values) the sound is the user's own.
    const auto current = conductor->currentPreset();
    displayMessage(current ? current->name : InstrumentPreset::kDefaultInfoText);
}

void ParentController::switchToChildView(ChildView v) {
    // Every switch puts the preset's name back in the label, provided the browser exists and has a
    // conductor with a current preset.
    if (const auto browser = presetsControllerCache.lock(); browser && browser->conductor)
        if (const auto current = browser->conductor->currentPreset()) displayMessage(current->name);
    const auto container = topContainerView.lock();
    topChildView = v;
    std::shared_ptr<UIViewController> pane;
    switch (v) {
    case ChildView::presetsView: pane = presetsController(); break;
    case ChildView::moreView: pane = moreController(); break;
    case ChildView::aboutView: pane = aboutController(); break;
    default: pane = mainController(); break;
    }
    const auto paneView = pane->view();
    const auto previous = shownPane_.lock();
    // Appearance calls are sent here only when a different pane comes in while the root is on
    // screen. Before that the root's own viewWillAppear and viewDidAppear pass them on, and
    // sending them here as well would double them.
    const bool swap = appeared_ && previous != pane;
    // The begin calls come before the views move and the end calls after, so each pane gets a
    // matching pair around the change.
    if (swap && previous) previous->beginAppearance(false);
    if (swap) pane->beginAppearance(true);
    // The loop walks a copy of the subviews, because removing one changes the container's own
    // list.
    if (container) {
        // The view already in place stays: a phone relayout then settles instead of looping.
        for (const auto& sub : std::vector(container->subviews()))
            if (sub != paneView) sub->removeFromSuperview();
    }
    // The root's hold on its children is what keeps the pane alive, since the cache and shownPane_
    // are weak. The earlier pane is not taken out of the children here, so its cache entry stays
    // good for the next switch.
    addChild(pane);
    if (container) {
        if (paneView->superview() != container) container->addSubview(paneView);
        // The frame is set only when it differs, since setting it could ask for another layout
        // while viewDidLayoutSubviews is the caller.
        if (paneView->frame() != container->bounds()) paneView->setFrame(container->bounds());
        paneView->setAutoresizingMask(UIViewAutoresizing::flexibleWidth | UIViewAutoresizing::flexibleHeight);
    }
    pane->didMove(self());
    shownPane_ = pane;
    if (swap && previous) previous->endAppearance(false);
    if (swap) pane->endAppearance(true);
    // displayLabelTapped reads this to decide between opening the browser and going back.
    isPresetsPanelVisible = v == ChildView::presetsView;
}

void ParentController::displayMessage(const std::string& text) {
    // The text is copied and set in a later turn of the main queue, so this can be called from
    // another thread, and the label still has its old text on return. Messages appear in the order
    // they were queued, the last one staying.
    DispatchQueue::main().async([weak = weakSelf(), text] {
        const auto self = weak.lock();
        if (!self) return;
        if (const auto label = self->displayLabel.lock()) {
            label->setText(text);
            label->setNeedsDisplay();
        }
    });
}

void ParentController::viewDidLoad() {
    UIViewController::viewDidLoad();
    lifeCycle()->viewDidLoad(*this);
}

void ParentController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    const bool wasLoaded = isLoaded;
    lifeCycle()->viewWillAppear(*this, animated);
    // The preset restored (or the host's) was made current before anyone listened for it.
    if (!wasLoaded && isLoaded) showCurrentPreset();
    // The shown pane gets its appearance calls by hand: begun here and ended in viewDidAppear,
    // with the same pairing when the root disappears.
    if (const auto pane = shownPane_.lock()) pane->beginAppearance(true, animated);
}

void ParentController::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    lifeCycle()->viewDidAppear(*this, animated);
    // Set after the life cycle has run; from now on switchToChildView sends the appearance calls
    // itself.
    appeared_ = true;
    if (const auto pane = shownPane_.lock()) pane->endAppearance(true, animated);
}

void ParentController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    if (const auto pane = shownPane_.lock()) pane->beginAppearance(false, animated);
}

void ParentController::viewDidDisappear(bool animated) {
    UIViewController::viewDidDisappear(animated);
    // A switch made while the root is off screen sends no appearance calls; the pane shown by then
    // gets them when the root returns.
    appeared_ = false;
    if (const auto pane = shownPane_.lock()) pane->endAppearance(false, animated);
}

void ParentController::viewWillTransition(CGSize size) { lifeCycle()->viewWillTransition(*this, size); }

void ParentController::viewDidLayoutSubviews() {
    UIViewController::viewDidLayoutSubviews();
    // On a phone each layout pass places the current pane again so that it fits the new bounds.
    // The pane is the same one, so no appearance calls are sent.
    if (isPhone()) switchToChildView(topChildView);
}

void ParentController::setUpViews() {
    // A list already set is kept; otherwise the conductor's own comes before the shared one.
    if (!presetsList) presetsList = conductor ? conductor->presetsList() : PresetsManager::shared();
    if (const auto k = keyboardView.lock()) {
        k->delegate = std::static_pointer_cast<BRKeyboardDelegate>(self());
        k->setPolyphonicMode(true);
        k->setFirstOctave(2);
    }
    if (const auto s = octaveStepper.lock()) {
        s->minValue = -2;
        s->maxValue = 3;
    }
    topNavButtons = allSubviewsOfType<TopNavButton>(view());
    // Each button gets the whole group, itself included, and the group is weak so that the buttons
    // do not keep one another alive. It has to be in place before selectMainButton, which clears
    // the others through it.
    std::vector<std::weak_ptr<NavButton>> group(topNavButtons.begin(), topNavButtons.end());
    for (const auto& b : topNavButtons) b->alternateButtons = group;
    selectMainButton();
    if (const auto h = headsUpView.lock()) {
        h->layer()->setCornerRadius(4);
        h->layer()->setBorderColor(UIColor(0, 0, 0, 1).cgColor());
    }
    if (const auto label = displayLabel.lock()) {
        auto tap = std::make_shared<UITapGestureRecognizer>();
        tap->setNumberOfTapsRequired(1);
        // The label holds the recognizer and the root's views hold the label, so a strong capture
        // of the root would keep it alive in a circle.
        tap->addTarget([weak = weakSelf()](UIGestureRecognizer& g) {
            if (g.state() != UIGestureRecognizerState::recognized) return;
            if (const auto self = weak.lock()) self->displayLabelTapped();
        });
        label->addGestureRecognizer(tap);
        labelTap_ = tap;
    }
    if (const auto b = bluetoothButton.lock()) {
        b->layer()->setCornerRadius(2);
        b->layer()->setBorderWidth(1);
    }
    setupCallbacks();
    if (const auto pad = modWheelPad.lock()) pad->resetToPosition(0.5, 0);
    // Each pane is shown once, so that its view is loaded and has been sized to the container. The
    // main pane comes last because the last one shown stays.
    switchToChildView(ChildView::moreView);
    switchToChildView(ChildView::presetsView);
    switchToChildView(ChildView::mainView);
    presetsList->delegate = std::make_shared<RootPresetsDelegate>(self());
}

// Adds to the list without clearing it, so it relies on being called once. Asking for view() loads
// a pane's view if that has not happened yet; the main pane's knobs come first.
void ParentController::collectMIDIKnobs() {
    for (const auto& k : allSubviewsOfType<MIDIKnob>(mainController()->view())) midiKnobs.push_back(k);
    for (const auto& k : allSubviewsOfType<MIDIKnob>(moreController()->view())) midiKnobs.push_back(k);
}

void ParentController::showIntroOnFirstRun() {
    if (!appSettings->firstRun) return;
    performSegue("SegueToIntro", self());
    // Cleared in memory only; viewDidAppear stores the settings right after this.
    appSettings->firstRun = false;
}

void ParentController::displayLabelTapped() {
    for (const auto& b : topNavButtons) {
        b->setValue(0);
        b->setSelected(false);
    }
    if (isPresetsPanelVisible) {
        // The label works as a toggle: from the more pane the first tap remembers it and opens the
        // browser, and the second returns to it. If the browser was reached another way before any
        // such tap, the main pane is shown.
        switchToChildView(prevTopChildView.value_or(ChildView::mainView));
        return;
    }
    prevTopChildView = topChildView;
    switchToChildView(ChildView::presetsView);
    if (const auto main = mainButton.lock()) main->deselectAlternates();
}

void ParentController::selectMainButton() {
    const auto main = mainButton.lock();
    if (!main) return;
    // The group includes the main button, so clearing comes first and the button is lit
    // afterwards.
    main->deselectAlternates();
    main->setValue(1);
    main->setSelected(true);
}

void ParentController::AppNameTapped() {
    selectMainButton();
    switchToChildView(ChildView::mainView);
}

void ParentController::showKeyboardTapped() { toggleKeyboard(); }

void ParentController::toggleKeyboard() {
    const auto button = hideKeyboardButton.lock();
    const auto keyboard = keyboardView.lock();
    CGFloat top;
    // The button's state is read before it is flipped on the last line. A selected button sends
    // the keyboard's top to 300 and ends up unselected; otherwise, or with no button, the top goes
    // to UIConstants::keyboardTop.
    if (button && button->isSelected()) {
        if (keyboard) keyboard->topKeyHeightRatio = 0.45;
        top = 300;
    } else {
        top = UIConstants::keyboardTop;
        if (keyboard) keyboard->topKeyHeightRatio = 0.5;
    }
    animateKeyboardTop(top);
    if (button) button->setSelected(!button->isSelected());
}

void ParentController::animateKeyboardTop(CGFloat top) {
    const auto keyboard = keyboardView.lock();
    // The label mode is kept and set to 0 for the length of the slide; the completion puts it back
    // and redraws the keys.
    const int saved = keyboard ? keyboard->labelMode : 0;
    if (keyboard) {
        keyboard->labelMode = 0;
        keyboard->setNeedsDisplay();
    }
    UIView::animate(
        0.3, [weak = weakSelf(), top] {
            if (const auto self = weak.lock()) self->setKeyboardTop(top);
        },
        [weak = weakSelf(), saved](bool) {
            const auto self = weak.lock();
            if (!self) return;
            if (const auto k = self->keyboardView.lock()) {
                k->labelMode = saved;
                k->setNeedsDisplay();
            }
            // The pads are placed again once the new layout is in force: pitch returns to its
            // middle, while the modulation pad keeps the vertical value it had.
            if (const auto p = self->pitchPad.lock()) p->resetToPosition(0.5, 0.5);
            if (const auto m = self->modWheelPad.lock()) m->moveTouchPoint(m->verticalValue(), true);
        });
}

void ParentController::setKeyboardTop(CGFloat top) {
    if (const auto c = keyboardTopConstraint.lock()) c->setConstant(top);
    // A changed constant alone takes effect at the next layout pass. Laying out here, inside the
    // animation block, is what makes the keyboard slide instead of jump.
    view()->layoutIfNeeded();
}

std::shared_ptr<RootPopoverOwner> ParentController::popovers() {
    // Made at the first request and then kept by the root. The hooks hold the root weakly, because
    // strong captures would make root and owner keep each other alive.
    if (popovers_) return popovers_;
    const auto weak = weakSelf();
    // The hooks are given by position, so their order has to match the fields of Hooks, and the
    // empty braces leave one unset. Each looks the root up when it is called, so it gives the
    // conductor or settings of that moment, not those present when the owner was made.
    popovers_ = std::make_shared<RootPopoverOwner>(RootPopoverOwner::Hooks{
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
            // Once the root is gone the answer is an empty list, so a caller can still loop over
            // it.
            return r ? r->midiKnobs : std::vector<std::shared_ptr<MIDIKnob>>{};
        },
        [weak] {
            if (const auto r = weak.lock()) r->saveAppSettings();
        },
        {},
        [weak] {
            const auto r = weak.lock();
            return r ? r->appSettings : nullptr;
        }});
    return popovers_;
}

void ParentController::prepare(UIStoryboardSegue& segue, const std::shared_ptr<UIResponder>& sender) {
    prepareRootSegue(*this, segue, sender);
}

void ParentController::showAlert(const std::string& title, const std::string& message) {
    auto alert = UIAlertController::make(title, message);
    alert->addAction(UIAlertAction::make("OK", UIAlertAction::Style::defaultStyle));
    present(alert, true);
}
