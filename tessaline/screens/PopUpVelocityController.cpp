/*
 * Lets the user pick a keyboard velocity setting and a MIDI velocity taper, and converts between
 * tapers and the numbers they stand for. `scene()` builds the controls, `viewDidLoad` shows the
 * stored settings in them, and each change is stored first and then passed to the delegate. Both
 * settings have to be filled in before the view loads, since nothing here selects the segments
 * again afterwards.
 */
#include "tessaline/screens/PopUpVelocityController.hpp"

#include <cmath>

#include "platform/uikit/UIStoryboard.hpp"
#include "tessaline/screens/PopUpStyle.hpp"

double taperValue(VelocityTaper taper) {
    switch (taper.rawValue()) {
        case VelocityTaper::soft: return 0.4;
        case VelocityTaper::hard: return 4.0;
        default: return 1.0;
    }
}

VelocityTaper nearestVelocityTaper(double g) {
    // Comparing 4 with 1 alone is enough here: a value nearer to 4 lies above 2.5 and so is
    // further still from 0.4. At 3 the distances are 1 and 2, which gives hard; at exactly 2.5
    // both are 1.5, the strict test fails and the next line gives normal. A NaN fails both tests
    // and ends as soft.
    if (std::fabs(4 - g) < std::fabs(1 - g)) return VelocityTaper::hard;
    if (std::fabs(1 - g) < std::fabs(0.4 - g)) return VelocityTaper::normal;
    return VelocityTaper::soft;
}

void PopUpVelocityController::viewDidLoad() {
    UIViewController::viewDidLoad();
    // The setting's number serves as the segment index, so the enum's order has to match the
    // titles Fixed, Normal, Inverted; the taper's raw value is tied to Soft, Normal, Hard in the
    // same way.
    if (auto s = velocitySegment.lock()) s->setSelectedSegmentIndex(static_cast<int>(velocitySetting));
    if (auto s = velocityTaperSegment.lock()) s->setSelectedSegmentIndex(velocityTaperSetting.rawValue());
    updateDescription();
}

void PopUpVelocityController::viewDidLayoutSubviews() {
    UIViewController::viewDidLayoutSubviews();
    // Layout can run many times; setting the same font again changes nothing.
    if (auto s = velocitySegment.lock()) PopUpStyle::useSegmentFont(*s);
}

void PopUpVelocityController::updateDescription() {
    const auto l = velocityDescriptionLabel.lock();
    if (!l) return;
    switch (velocitySetting) {
        case KeyboardVelocitySetting::fixed:
            l->setText("Keyboard will play the same velocity when you tap it different places");
            break;
        case KeyboardVelocitySetting::normal:
            l->setText("Keyboard will trigger higher velocities the further DOWN you tap on a key");
            break;
        case KeyboardVelocitySetting::inverted:
            l->setText("Keyboard will trigger higher velocities the further UP you tap on a key");
            break;
    }
}

void PopUpVelocityController::velocityDidChange(UIControl& sender) {
    const long i = static_cast<UISegmentedControl&>(sender).selectedSegmentIndex();
    // Any index but 1 and 2 counts as fixed, including −1 for no selection.
    velocitySetting = i == 2 ? KeyboardVelocitySetting::inverted
                      : i == 1 ? KeyboardVelocitySetting::normal
                               : KeyboardVelocitySetting::fixed;
    // Reads `velocitySetting`, so it has to follow the assignment above.
    updateDescription();
    if (auto d = delegate.lock()) d->velocitySettingDidChange(velocitySetting);
}

void PopUpVelocityController::midiVelocityDidChange(UIControl& sender) {
    const long i = static_cast<UISegmentedControl&>(sender).selectedSegmentIndex();
    // An index without a taper falls back to normal, which is also the field's initial value.
    velocityTaperSetting = VelocityTaper::fromRaw(static_cast<int>(i)).value_or(VelocityTaper::normal);
    if (auto d = delegate.lock()) d->velocityTaperDidChange(velocityTaperSetting);
}

void PopUpVelocityController::closeButton(UIControl&) { dismiss(true); }

UIStoryboardScene PopUpVelocityController::scene() {
    UIStoryboardScene s;
    s.identifier = "PopUpVelocityController";
    s.makeController = [](const NSCoder& coder) {
        auto c = std::make_shared<PopUpVelocityController>(coder);
        c->setPreferredContentSize({340, 330});  // the scene's own size, as its storyboard gives it
        return c;
    };
    s.buildView = [](UIViewController& vc) {
        auto& c = static_cast<PopUpVelocityController&>(vc);
        auto self = std::static_pointer_cast<PopUpVelocityController>(c.shared_from_this());
        UIView& root = *c.view();
        PopUpStyle::makeRoot(root, {340, 330});
        PopUpStyle::label(root, "KEYBOARD VELOCITY", {20, 14, 300, 24}, 18, NSTextAlignment::center);
        auto velocity = PopUpStyle::segments(root, {"Fixed", "Normal", "Inverted"}, {20, 48, 300, 34});
        velocity->addTarget(self, &PopUpVelocityController::velocityDidChange, UIControlEvents::valueChanged);
        c.velocitySegment = velocity;
        // Starts empty; `updateDescription` writes the text once the view has loaded.
        c.velocityDescriptionLabel = PopUpStyle::label(root, "", {20, 90, 300, 60}, 15, NSTextAlignment::center);
        PopUpStyle::label(root, "MIDI VELOCITY TAPER", {20, 160, 300, 24}, 18, NSTextAlignment::center);
        auto taper = PopUpStyle::segments(root, {"Soft", "Normal", "Hard"}, {20, 194, 300, 34});
        taper->addTarget(self, &PopUpVelocityController::midiVelocityDidChange, UIControlEvents::valueChanged);
        c.velocityTaperSegment = taper;
        auto close = PopUpStyle::button<PresetUIButton>(root, "Close", {120, 268, 100, 40});
        close->setCallback(PopUpStyle::weakly<PopUpVelocityController>(
            self, [](PopUpVelocityController& p, double) { p.dismiss(true); }));
    };
    return s;
}
