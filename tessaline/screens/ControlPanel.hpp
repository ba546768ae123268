#pragma once
// The base of the instrument's parameter panes: it binds the pane's controls to instrument
// parameters both ways. A control moved by the user sets its parameter's audio-unit value; the
// Conductor's notice of a parameter change (host, preset, MIDI learn, another pane) moves every
// control bound to that parameter, on the main queue, without calling its callback.
// Decided here: the notice's sender is compared by identity with the conductor's `uid` (the
// Conductor posts `&uid`; the centre's objects are untyped), so another instrument's notices and
// notices without a sender are dropped.
#include <memory>
#include <vector>

#include "platform/foundation/NSNotificationCenter.hpp"
#include "platform/uikit/NSLayoutConstraint.hpp"
#include "platform/uikit/UIViewController.hpp"
#include "tessaline/controls/ControlProtocols.hpp"

class Conductor;
class InstrumentParameter;

// One row of a pane's table: the control (from its outlet) and the conductor's parameter it moves.
template <class Pane>
struct ControlBinding {
    std::shared_ptr<ParameterController> (*control)(const Pane&);
    InstrumentParameter Conductor::*field;
};
template <class Pane, auto Outlet>
std::shared_ptr<ParameterController> outletOf(const Pane& pane) {
    return (pane.*Outlet).lock();
}

class ControlPanel : public UIViewController {
public:
    ControlPanel() = default;
    explicit ControlPanel(const NSCoder& coder) : UIViewController(coder) {}
    ~ControlPanel() override;

    bool isLoaded = false;
    std::shared_ptr<Conductor> conductor;

    // The pane's bound controls in its own order; the base has none.
    virtual std::vector<std::shared_ptr<ParameterController>> parameterControls() const { return {}; }
    // Any thread: a parameter notice of the program's centre.
    virtual void receivedNotif(const NSNotification& notification);
    // Schedules every bound parameter's current value into its controls.
    virtual void refreshControls();
    // Shows `value` on the control without reporting it back.
    static void updateControl(ParameterController& control, double value);

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The observations the pane holds now; for tests.
    std::size_t observationCount() const { return observers_.size(); }

    // The content margins: 0 on a pane at most `UIConstants::narrowWidth` wide, else the wide ones.
    std::weak_ptr<NSLayoutConstraint> mainLeftConstraint, mainRightConstraint;
    CGFloat prevMainLeftConstraint = 30;
    CGFloat prevMainRightConstraint = 30;
    void updateMargins();

protected:
    // Phones only: the margins follow the width once the appearance has begun.
    void schedulePhoneMargins();
    // The table's connected controls, and each bound to the conductor's parameter (none without one).
    template <class Pane, std::size_t N>
    static std::vector<std::shared_ptr<ParameterController>> boundControls(const Pane& pane,
                                                                           const ControlBinding<Pane> (&table)[N]) {
        std::vector<std::shared_ptr<ParameterController>> list;
        for (const auto& b : table)
            if (auto c = b.control(pane)) list.push_back(std::move(c));
        return list;
    }
    template <class Pane, std::size_t N>
    void bindControls(const Pane& pane, const ControlBinding<Pane> (&table)[N]) const {
        for (const auto& b : table)
            if (const auto c = b.control(pane))
                // The parameter lives in the conductor: the pointer shares its ownership.
                c->setParameter(conductor ? std::shared_ptr<InstrumentParameter>(conductor, &(conductor.get()->*b.field))
                                          : nullptr);
    }

private:
    void scheduleUpdate(const std::shared_ptr<ParameterController>& control, double value) const;
    std::vector<NSNotificationToken> observers_;
};
