#pragma once
// The keyboard-settings pop-over: the on-screen keyboard's octave count, its key labels and its
// light or dark look. Every change goes to the delegate with all three values.
// Decided here: the scene "PopUpKeySettingsController" is built in code, 410 × 408 points, with
// eight octave segments (1 … 8) and the light picture selected until the pop-over loads.
#include <memory>

#include "platform/uikit/UIImageView.hpp"
#include "platform/uikit/UISegmentedControl.hpp"
#include "platform/uikit/UIViewController.hpp"

struct UIStoryboardScene;

class KeySettingsPopOverDelegate {
public:
    virtual ~KeySettingsPopOverDelegate() = default;
    virtual void keySettingsDidChange(int octaveRange, int labelMode, bool darkMode) = 0;
};

class PopUpKeySettingsController : public UIViewController {
public:
    static constexpr const char* darkPicture = "mockup_blackkeys";
    static constexpr const char* lightPicture = "mockup_whitekeys";
    PopUpKeySettingsController() = default;
    explicit PopUpKeySettingsController(const NSCoder& coder) : UIViewController(coder) {}
    static UIStoryboardScene scene();

    std::weak_ptr<UISegmentedControl> octaveRangeSegment;
    std::weak_ptr<UISegmentedControl> labelModeSegment;
    std::weak_ptr<UISegmentedControl> keyboardModeSegment;
    std::weak_ptr<UIImageView> keyboardImage;
    std::weak_ptr<KeySettingsPopOverDelegate> delegate;
    int labelMode = 1;
    int octaveRange = 2;
    bool darkMode = false;

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void octaveRangeDidChange(UIControl& sender);
    void keyLabelDidChange(UIControl& sender);
    void keyboardModeDidChange(UIControl& sender);
    void closeButton(UIControl& sender);

private:
    void tellDelegate();
    void showPicture(const char* name);
};
