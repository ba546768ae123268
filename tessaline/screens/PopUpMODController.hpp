#pragma once
// The mod-wheel pop-over: where the mod wheel goes (vibrato, tremolo, layer-2 volume) and how far
// the pitch wheel bends up (0 … 12 semitones) and down (shown as −12 … 0). Changes go to the
// delegate at once.
// Decided here: the scene "PopUpMODController" is built in code, 380 × 340 points.
#include <memory>

#include "platform/uikit/UISegmentedControl.hpp"
#include "platform/uikit/UIViewController.hpp"
#include "tessaline/controls/Stepper.hpp"
#include "tessaline/presets/InstrumentPreset.hpp"

struct UIStoryboardScene;

class ModWheelDelegate {
public:
    virtual ~ModWheelDelegate() = default;
    virtual void pitchBendUpperRangeDidChange(double value) = 0;
    // 0 or negative: the range shown.
    virtual void pitchBendLowerRangeDidChange(double value) = 0;
    virtual void modWheelDestinationDidChange(ModwheelDestination destination) = 0;
};

class PopUpMODController : public UIViewController {
public:
    PopUpMODController() = default;
    explicit PopUpMODController(const NSCoder& coder) : UIViewController(coder) {}
    static UIStoryboardScene scene();

    std::weak_ptr<UISegmentedControl> modWheelSegment;
    std::weak_ptr<Stepper> bendUpperRangeStepper;
    std::weak_ptr<Stepper> bendLowerRangeStepper;
    std::weak_ptr<ModWheelDelegate> delegate;
    int modWheelDestination = 0;
    float pitchBendUpperSemitones = 2;
    float pitchBendLowerSemitones = 2;  // as shown: the owner fills in the negated engine value

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void routingValueDidChange(UIControl& sender);
    void closeButton(UIControl& sender);
};
