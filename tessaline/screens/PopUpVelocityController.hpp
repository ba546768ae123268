#pragma once
// The keyboard-velocity pop-over: how the on-screen keyboard turns the height of a touch into a
// velocity (fixed, normal, inverted) and which taper the instrument applies to incoming MIDI
// velocities (soft 0.4, normal 1, hard 4). Changes go to the delegate at once.
// Decided here: the scene "PopUpVelocityController" is built in code, 340 × 330 points.
#include <memory>

#include "platform/uikit/UILabel.hpp"
#include "platform/uikit/UISegmentedControl.hpp"
#include "platform/uikit/UIViewController.hpp"
#include "tessaline/audio/BaseParameter.hpp"
#include "tessaline/controls/SynthKeyboard.hpp"

struct UIStoryboardScene;

class VelocityPopOverDelegate {
public:
    virtual ~VelocityPopOverDelegate() = default;
    virtual void velocitySettingDidChange(KeyboardVelocitySetting setting) = 0;
    virtual void velocityTaperDidChange(VelocityTaper taper) = 0;
};

// The taper value the instrument uses for each case.
double taperValue(VelocityTaper taper);
// The case nearest a taper value; exactly halfway goes to the softer case.
VelocityTaper nearestVelocityTaper(double taper);

class PopUpVelocityController : public UIViewController {
public:
    PopUpVelocityController() = default;
    explicit PopUpVelocityController(const NSCoder& coder) : UIViewController(coder) {}
    static UIStoryboardScene scene();

    std::weak_ptr<UISegmentedControl> velocityTaperSegment;
    std::weak_ptr<UISegmentedControl> velocitySegment;
    std::weak_ptr<UILabel> velocityDescriptionLabel;
    std::weak_ptr<VelocityPopOverDelegate> delegate;
    KeyboardVelocitySetting velocitySetting = KeyboardVelocitySetting::fixed;
    VelocityTaper velocityTaperSetting = VelocityTaper::normal;

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void velocityDidChange(UIControl& sender);
    void midiVelocityDidChange(UIControl& sender);
    void closeButton(UIControl& sender);

private:
    void updateDescription();
};
