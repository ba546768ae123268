/*
 * Runs a small settings pop-over whose three values, an octave count, a label mode and a dark
 * flag, live in plain fields of the controller. The view builder in scene() creates the controls
 * and leaves weak references to them, then viewDidLoad copies the fields into the controls, so a
 * caller's values must be set before the view loads. From then on each segment handler writes its
 * own field and passes all three to the weakly held delegate.
 */
#include "tessaline/screens/PopUpKeySettingsController.hpp"

#include "platform/uikit/UIImage.hpp"
#include "platform/uikit/UIStoryboard.hpp"
#include "tessaline/presets/SettingRanges.hpp"
#include "tessaline/screens/PopUpStyle.hpp"

void PopUpKeySettingsController::viewDidLoad() {
    UIViewController::viewDidLoad();
    // Octave counts start at 1 and segment indexes at 0, so the default of 2 selects index 1.
    if (auto s = octaveRangeSegment.lock()) s->setSelectedSegmentIndex(octaveRange - 1);
    if (auto s = labelModeSegment.lock()) s->setSelectedSegmentIndex(labelMode);
    // Only the dark case needs work, because buildView has already selected the light segment and
    // its picture.
    if (darkMode) {
        showPicture(darkPicture);
        if (auto s = keyboardModeSegment.lock()) s->setSelectedSegmentIndex(1);
    }
}

void PopUpKeySettingsController::viewDidLayoutSubviews() {
    UIViewController::viewDidLayoutSubviews();
    // The font is applied again after every layout pass; a control that is gone is skipped.
    for (const auto& weak : {octaveRangeSegment, labelModeSegment, keyboardModeSegment})
        if (auto s = weak.lock()) PopUpStyle::useSegmentFont(*s);
}

void PopUpKeySettingsController::showPicture(const char* name) {
    if (auto v = keyboardImage.lock()) v->setImage(UIImage::named(name));
}

void PopUpKeySettingsController::tellDelegate() {
    if (auto d = delegate.lock()) d->keySettingsDidChange(octaveRange, labelMode, darkMode);
}

void PopUpKeySettingsController::octaveRangeDidChange(UIControl& sender) {
    // Reverses the shift made in viewDidLoad: index 3 is stored as 4 octaves.
    octaveRange = static_cast<int>(static_cast<UISegmentedControl&>(sender).selectedSegmentIndex()) + 1;
    tellDelegate();
}

void PopUpKeySettingsController::keyLabelDidChange(UIControl& sender) {
    labelMode = static_cast<int>(static_cast<UISegmentedControl&>(sender).selectedSegmentIndex());
    tellDelegate();
}

void PopUpKeySettingsController::keyboardModeDidChange(UIControl& sender) {
    // Any index other than 1, including no selection, counts as light.
    darkMode = static_cast<UISegmentedControl&>(sender).selectedSegmentIndex() == 1;
    showPicture(darkMode ? darkPicture : lightPicture);
    tellDelegate();
}

void PopUpKeySettingsController::closeButton(UIControl&) { dismiss(true); }

UIStoryboardScene PopUpKeySettingsController::scene() {
    UIStoryboardScene s;
    s.identifier = "PopUpKeySettingsController";
    s.makeController = [](const NSCoder& coder) {
        auto c = std::make_shared<PopUpKeySettingsController>(coder);
        c->setPreferredContentSize({410, 408});  // the scene's own size, as its storyboard gives it
        return c;
    };
    s.buildView = [](UIViewController& vc) {
        auto& c = static_cast<PopUpKeySettingsController&>(vc);
        auto self = std::static_pointer_cast<PopUpKeySettingsController>(c.shared_from_this());
        UIView& root = *c.view();
        PopUpStyle::makeRoot(root, {410, 408});
        PopUpStyle::label(root, "KEYBOARD SETTINGS", {20, 12, 370, 24}, 18, NSTextAlignment::center);
        PopUpStyle::label(root, "Octaves", {20, 44, 370, 20});
        std::vector<std::string> counts;
        // Both bounds are included. The handlers treat a segment's index plus one as its octave
        // count, which agrees with these titles only while the lower bound is 1.
        for (auto n = SettingRanges::octaveRange.lower; n <= SettingRanges::octaveRange.upper; ++n)
            counts.push_back(std::to_string(n));
        auto octaves = PopUpStyle::segments(root, counts, {20, 66, 370, 32});
        octaves->addTarget(self, &PopUpKeySettingsController::octaveRangeDidChange, UIControlEvents::valueChanged);
        c.octaveRangeSegment = octaves;
        PopUpStyle::label(root, "Key labels", {20, 106, 370, 20});
        // The order of these titles defines labelMode: 0 is none, 1 the C keys, 2 all white keys.
        // Reordering them changes what the delegate is told.
        auto labels = PopUpStyle::segments(root, {"None", "C keys", "All white keys"}, {20, 128, 370, 32});
        labels->addTarget(self, &PopUpKeySettingsController::keyLabelDidChange, UIControlEvents::valueChanged);
        c.labelModeSegment = labels;
        PopUpStyle::label(root, "Look", {20, 168, 370, 20});
        auto look = PopUpStyle::segments(root, {"Light", "Dark"}, {20, 190, 370, 32});
        look->setSelectedSegmentIndex(0);
        look->addTarget(self, &PopUpKeySettingsController::keyboardModeDidChange, UIControlEvents::valueChanged);
        c.keyboardModeSegment = look;
        auto picture = std::make_shared<UIImageView>(CGRect{65, 236, 280, 84});
        picture->setImage(UIImage::named(lightPicture));
        root.addSubview(picture);
        // The field is weak; the root view keeps the picture alive as its subview.
        c.keyboardImage = picture;
        auto close = PopUpStyle::button<PresetUIButton>(root, "Close", {155, 344, 100, 40});
        close->setCallback(PopUpStyle::weakly<PopUpKeySettingsController>(
            self, [](PopUpKeySettingsController& p, double) { p.dismiss(true); }));
    };
    return s;
}
