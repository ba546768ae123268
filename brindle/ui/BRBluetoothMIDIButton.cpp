/*
 * Builds a new picker, navigation controller and pop-over setup each time a touch on the button
 * ends, then presents them from the controller that follows the anchor view in the responder
 * chain. The picker stores that presenter, and Done dismisses through it.
 */
#include "brindle/ui/BRBluetoothMIDIButton.hpp"

#include "platform/uikit/UINavigationController.hpp"
#include "platform/uikit/UIPopoverPresentationController.hpp"

void BRBTMIDICentralViewController::viewDidLayoutSubviews() {
    CABTMIDICentralViewController::viewDidLayoutSubviews();
    // Runs on each layout pass and replaces the item each time. shared_from_this() needs the
    // picker to be owned by a shared_ptr already.
    navigationItem().rightBarButtonItem = std::make_shared<UIBarButtonItem>(
        UIBarButtonSystemItem::done, std::static_pointer_cast<BRBTMIDICentralViewController>(shared_from_this()),
        &BRBTMIDICentralViewController::doneAction);
}

void BRBTMIDICentralViewController::doneAction() {
    if (uiViewController) uiViewController->dismiss(true);
}

void BRBluetoothMIDIButton::touchesEnded(const UITouchSet& touches, UIEvent* event) {
    UIButton::touchesEnded(touches, event);
    auto picker = std::make_shared<BRBTMIDICentralViewController>();
    auto navigation = std::make_shared<UINavigationController>(picker);
    navigation->setModalPresentationStyle(UIModalPresentationStyle::popover);
    const std::shared_ptr<UIView> anchor = realSuperView ? realSuperView : superview();
    const auto popover = navigation->popoverPresentationController();
    if (popover) {
        if (realSuperView) {
            const CGRect b = anchor->bounds();
            popover->setPermittedArrowDirections(UIPopoverArrowDirection(0));
            popover->setSourceRect({b.midX(), b.midY(), 0, 0});
        } else {
            popover->setPermittedArrowDirections(UIPopoverArrowDirection::any);
            // frame() is in the superview's coordinates, which fits because the source view set
            // below is that superview.
            popover->setSourceRect(frame());
        }
    }
    // For a view nested deeper, next() is its superview, so the cast gives null.
    const auto presenter = anchor ? std::dynamic_pointer_cast<UIViewController>(anchor->next()) : nullptr;
    // The source view is the presenter's view, set before presenting since the pop-over is placed
    // when it is presented.
    if (popover) popover->setSourceView(presenter ? presenter->view() : nullptr);
    if (presenter) presenter->present(navigation, true);
    picker->uiViewController = presenter;
}
