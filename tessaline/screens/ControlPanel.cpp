/*
 * Keeps a pane's controls and the instrument's parameters in step while the pane is on screen.
 * Before appearing, each control gets a callback that writes to its parameter; after appearing,
 * the pane observes the parameters' notices, and it stops when it disappears. Notices and
 * refreshes both end in scheduleUpdate, which moves the control later on the main queue.
 */
#include "tessaline/screens/ControlPanel.hpp"

#include "platform/foundation/DispatchQueue.hpp"
#include "tessaline/audio/Conductor.hpp"
#include "tessaline/audio/LocalNotificationCenter.hpp"
#include "tessaline/controls/ButtonControls.hpp"
#include "tessaline/controls/MIDIKnob.hpp"
#include "tessaline/screens/MainController.hpp"
#include "platform/uikit/UIDevice.hpp"

namespace {
NSNotificationCenter& center() { return LocalNotificationCenter::shared().center; }

// Null when the key is missing or the value has another type. any_cast converts nothing: a double
// stored under "normalized" is not found as a float.
template <class T>
const T* entry(const NSUserInfo& info, const char* key) {
    const auto it = info.find(key);
    return it == info.end() ? nullptr : std::any_cast<T>(&it->second);
}
}  // namespace

// Covers a pane destroyed while still shown, whose observations viewWillDisappear has not removed.
ControlPanel::~ControlPanel() {
    for (const auto& token : observers_) center().removeObserver(token);
}

void ControlPanel::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    for (const auto& control : parameterControls()) {
        // The callback holds its control weakly: the control owns it.
        std::weak_ptr<ParameterController> weak = control;
        control->setCallback([weak](double x) {
            const auto c = weak.lock();
            if (!c) return;
            // The parameter is looked up at each move, so a control bound again later writes to
            // its new one.
            if (const auto p = c->parameter(); p && p->param) p->param->setValue(static_cast<float>(x));
        });
    }
    refreshControls();
}

void ControlPanel::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    const auto controls = parameterControls();
    // Copied at the first appearance only, so later changes do not shift the knob's preset
    // position.
    if (!isLoaded) {
        for (const auto& control : controls) {
            const auto p = control->parameter();
            if (!p || !p->param) continue;
            if (auto* knob = dynamic_cast<Knob*>(control.get())) knob->presetKnobValue = p->param->value();
        }
        isLoaded = true;
    }
    std::weak_ptr<ControlPanel> weak = std::static_pointer_cast<ControlPanel>(shared_from_this());
    // A subclass must bind its controls before calling this method, since unbound ones are
    // skipped. There is one observation per control: two controls on one parameter mean two calls
    // of receivedNotif per notice, each scheduling both, so four updates with the same value.
    for (const auto& control : controls) {
        const auto p = control->parameter();
        if (!p) continue;
        observers_.push_back(center().addObserver(p->baseParameter.identifier(), nullptr,
                                                  [weak](const NSNotification& n) {
                                                      if (const auto pane = weak.lock()) pane->receivedNotif(n);
                                                  }));
    }
    // Refreshing after the observers are in place catches a change made since the refresh in
    // viewWillAppear.
    refreshControls();
}

void ControlPanel::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    for (const auto& token : observers_) center().removeObserver(token);
    observers_.clear();
}

void ControlPanel::receivedNotif(const NSNotification& notification) {
    if (notification.userInfo.empty()) return;
    const auto* value = entry<float>(notification.userInfo, "normalized");
    const auto* base = entry<BaseParameter>(notification.userInfo, "param");
    if (!value || !base || !notification.object) return;
    // The local copy keeps the conductor alive while the address of its `uid` is compared.
    const auto owner = conductor;
    if (!owner || notification.object != &owner->uid) return;
    for (const auto& control : parameterControls()) {
        const auto p = control->parameter();
        if (p && p->baseParameter == *base) scheduleUpdate(control, *value);
    }
}

void ControlPanel::refreshControls() {
    const auto controls = parameterControls();
    for (const auto& bound : controls) {
        const auto b = bound->parameter();
        if (!b) continue;
        for (const auto& control : controls) {
            const auto p = control->parameter();
            if (p && p->param && p->baseParameter == b->baseParameter) scheduleUpdate(control, p->param->value());
        }
    }
}

void ControlPanel::scheduleUpdate(const std::shared_ptr<ParameterController>& control, double value) const {
    std::weak_ptr<ParameterController> weak = control;
    // The value is fixed now but shown later, and the weak pointer lets a control vanish in
    // between. Updates run in the order they were queued, so the latest value is shown last.
    DispatchQueue::main().async([weak, value] {
        if (const auto c = weak.lock()) updateControl(*c, value);
    });
}

void ControlPanel::updateControl(ParameterController& control, double value) {
    if (auto* knob = dynamic_cast<MIDIKnob*>(&control)) {
        knob->setKnobValue(static_cast<CGFloat>(value));
    } else if (auto* toggle = dynamic_cast<ToggleSwitchTessaline*>(&control)) {
        // Any value above 0 counts as on: 0.4 gives 1, and 0 gives 0.
        toggle->setValue(value > 0 ? 1 : 0);
        toggle->setSelected(value > 0);
        toggle->setNeedsDisplay();
    } else if (auto* button = dynamic_cast<ParameterTextButton*>(&control)) {
        button->value = value;
        button->buttonUpdateCallback(value);
    }
}

void ControlPanel::schedulePhoneMargins() {
    if (UIDevice::current().userInterfaceIdiom() != UIUserInterfaceIdiom::phone) return;
    std::weak_ptr<ControlPanel> weak = std::static_pointer_cast<ControlPanel>(shared_from_this());
    DispatchQueue::main().async([weak] {
        if (const auto pane = weak.lock()) pane->updateMargins();
    });
}

void ControlPanel::updateMargins() {
    // A pane exactly `narrowWidth` wide is narrow too. The wide margins stay in their own fields,
    // so they can be restored when the pane widens.
    const bool narrow = view()->frame().width() <= UIConstants::narrowWidth;
    if (const auto l = mainLeftConstraint.lock()) l->setConstant(narrow ? 0 : prevMainLeftConstraint);
    if (const auto r = mainRightConstraint.lock()) r->setConstant(narrow ? 0 : prevMainRightConstraint);
}
