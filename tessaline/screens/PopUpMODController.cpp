/*
 * Connects a segmented control and two steppers to a delegate, holding the values to show but
 * applying none of them itself. `scene()` builds the controls and leaves weak pointers to them;
 * `viewDidLoad` then selects the segment and gives the steppers limits and callbacks, and
 * `viewWillAppear` puts in the bend values. Later changes go straight to the delegate, and the
 * fields here are not updated. The owner has to set the destination before the view loads and the
 * bend values before it appears.
 */
#include "tessaline/screens/PopUpMODController.hpp"

#include "platform/uikit/UIStoryboard.hpp"
#include "tessaline/presets/SettingRanges.hpp"
#include "tessaline/screens/PopUpStyle.hpp"

void PopUpMODController::viewDidLoad() {
    UIViewController::viewDidLoad();
    if (auto s = modWheelSegment.lock()) s->setSelectedSegmentIndex(modWheelDestination);
    const auto self = std::static_pointer_cast<PopUpMODController>(shared_from_this());
    if (auto up = bendUpperRangeStepper.lock()) {
        up->maxValue = SettingRanges::pitchBendSemitones.upper;
        up->minValue = SettingRanges::pitchBendSemitones.lower;
        // The stepper keeps this callback, so it holds the controller weakly; a strong pointer
        // would close a cycle from controller to view to stepper and back.
        up->callback = PopUpStyle::weakly<PopUpMODController>(self, [](PopUpMODController& p, double v) {
            if (auto d = p.delegate.lock()) d->pitchBendUpperRangeDidChange(v);
        });
    }
    if (auto down = bendLowerRangeStepper.lock()) {
        // Negating the range also swaps its ends: 0 … 12 becomes a minimum of −12 and a maximum of
        // 0.
        down->maxValue = -SettingRanges::pitchBendSemitones.lower;
        down->minValue = -SettingRanges::pitchBendSemitones.upper;
        down->callback = PopUpStyle::weakly<PopUpMODController>(self, [](PopUpMODController& p, double v) {
            if (auto d = p.delegate.lock()) d->pitchBendLowerRangeDidChange(v);
        });
    }
}

void PopUpMODController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    if (auto up = bendUpperRangeStepper.lock()) up->setValue(pitchBendUpperSemitones);
    if (auto down = bendLowerRangeStepper.lock()) down->setValue(pitchBendLowerSemitones);
}

void PopUpMODController::routingValueDidChange(UIControl& sender) {
    const auto d = delegate.lock();
    if (!d) return;
    const auto destination =
        ModwheelDestination::fromRaw(static_cast<int>(static_cast<UISegmentedControl&>(sender).selectedSegmentIndex()));
    // An index that matches no destination gives an empty optional, and the delegate hears
    // nothing.
    if (destination) d->modWheelDestinationDidChange(*destination);
}

void PopUpMODController::closeButton(UIControl&) { dismiss(true); }

UIStoryboardScene PopUpMODController::scene() {
    UIStoryboardScene s;
    s.identifier = "PopUpMODController";
    s.makeController = [](const NSCoder& coder) {
        auto c = std::make_shared<PopUpMODController>(coder);
        c->setPreferredContentSize({380, 340});  // the scene's own size, as its storyboard gives it
        return c;
    };
    s.buildView = [](UIViewController& vc) {
        auto& c = static_cast<PopUpMODController&>(vc);
        auto self = std::static_pointer_cast<PopUpMODController>(c.shared_from_this());
        UIView& root = *c.view();
        PopUpStyle::makeRoot(root, {380, 340});
        PopUpStyle::label(root, "MOD WHEEL", {20, 12, 340, 24}, 18, NSTextAlignment::center);
        auto routing = PopUpStyle::segments(root, {"Vibrato", "Tremolo", "Layer 2 Volume"}, {20, 44, 340, 34});
        routing->addTarget(self, &PopUpMODController::routingValueDidChange, UIControlEvents::valueChanged);
        c.modWheelSegment = routing;
        PopUpStyle::label(root, "PITCH BEND RANGE", {20, 100, 340, 24}, 18, NSTextAlignment::center);
        auto stepper = [&](const char* caption, CGFloat x) {
            PopUpStyle::label(root, caption, {x, 134, 140, 20}, 15, NSTextAlignment::center);
            auto st = makeFromArchive<Stepper>();
            // The stepper sits centred under its caption to within half a point: 16 + 109 leaves
            // 15 of the 140.
            st->setFrame({x + 16, 160, 109, 37});
            root.addSubview(st);
            return st;
        };
        c.bendUpperRangeStepper = stepper("Up (semitones)", 30);
        c.bendLowerRangeStepper = stepper("Down (semitones)", 210);
        auto close = PopUpStyle::button<PresetUIButton>(root, "Close", {140, 276, 100, 40});
        close->setCallback(PopUpStyle::weakly<PopUpMODController>(
            self, [](PopUpMODController& p, double) { p.dismiss(true); }));
    };
    return s;
}
