#pragma once
// A button that opens the Bluetooth-MIDI picker in a pop-over, inside a navigation controller
// whose Done button closes it. The pop-over points at the button, or, once `anchorPicker(in:)`
// named a view, sits in that view's middle without an arrow. The view it is anchored in must be a
// controller's root view: that controller presents the picker; otherwise a tap shows nothing.
#include <memory>

#include "platform/uikit/CABTMIDICentralViewController.hpp"
#include "platform/uikit/UIButton.hpp"

class BRBTMIDICentralViewController : public CABTMIDICentralViewController {
public:
    using CABTMIDICentralViewController::CABTMIDICentralViewController;
    // The controller that presented the picker.
    std::shared_ptr<UIViewController> uiViewController;
    void viewDidLayoutSubviews() override;
    void doneAction();
};

class BRBluetoothMIDIButton : public UIButton {
public:
    explicit BRBluetoothMIDIButton(CGRect frame = {}) : UIButton(frame) {}
    explicit BRBluetoothMIDIButton(const NSCoder& coder) : UIButton(coder) {}

    std::shared_ptr<UIView> realSuperView;
    virtual void anchorPicker(const std::shared_ptr<UIView>& in) { realSuperView = in; }
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
};
