/*
 * Puts one controller's view over another's window and takes it away again. present() checks the
 * pair, builds a backdrop in the root view's space, places the presented view in it according to
 * its style, links the controllers and adds the backdrop to the window between the begin and end
 * appearance calls. dismiss() closes deeper presentations first, then removes the views and clears
 * the links. The presenter owns the presented controller, while the link back is weak. Both
 * methods use the same test for a covered presenter, which keeps its appearance calls paired.
 */
#include "platform/uikit/UIPresentation.hpp"

#include <algorithm>

#include "platform/foundation/OSLog.hpp"
#include "platform/uikit/UIBezierPath.hpp"
#include "platform/uikit/UIDevice.hpp"
#include "platform/uikit/UIPopoverPresentationController.hpp"
#include "platform/uikit/UIViewController.hpp"
#include "platform/uikit/UIWindow.hpp"

namespace {
// Covers the window behind a presented view; a touch on it closes a pop-over.
class UIPresentationBackdrop : public UIView {
public:
    using UIView::UIView;
    // Weak because the controller itself holds the backdrop in container_; a strong pointer would
    // form a cycle. It is set for pop-overs only, so in other styles a touch stops here without
    // effect.
    std::weak_ptr<UIViewController> popover;
    void touchesBegan(const UITouchSet&, UIEvent*) override {
        auto p = popover.lock();
        if (!p) return;
        // Both are fetched before dismiss(), which clears the link to the presenter. The local p
        // keeps the controller alive until didDismiss has run.
        auto presenter = p->presentingViewController();
        auto controller = p->popoverPresentationController();
        if (presenter) presenter->dismiss(true);
        if (controller && controller->didDismiss) controller->didDismiss();
    }
    // Left empty so that the rest of a touch, and scrolling, end at the backdrop instead of
    // running UIView's own handling.
    void touchesMoved(const UITouchSet&, UIEvent*) override {}
    void touchesEnded(const UITouchSet&, UIEvent*) override {}
    void touchesCancelled(const UITouchSet&, UIEvent*) override {}
    void scrollWheel(CGFloat, CGFloat) override {}
};

// The pop-over's arrow: a triangle in the panel's colour pointing at the source.
class UIPopoverArrowView : public UIView {
public:
    UIPopoverArrowView(CGRect frame, UIPopoverArrowDirection d, UIColor c) : UIView(frame), dir_(d), color_(c) {}
    void draw(const CGRect&) override {
        CGRect b = bounds();
        UIBezierPath p;
        // Each case goes from one corner of the base to the tip, in the middle of the opposite
        // edge, and on to the other corner; close() adds the base.
        switch (dir_) {
            case UIPopoverArrowDirection::up:
                p.move({b.minX(), b.maxY()}), p.addLine({b.midX(), b.minY()}), p.addLine({b.maxX(), b.maxY()});
                break;
            case UIPopoverArrowDirection::down:
                p.move({b.minX(), b.minY()}), p.addLine({b.midX(), b.maxY()}), p.addLine({b.maxX(), b.minY()});
                break;
            case UIPopoverArrowDirection::left:
                p.move({b.maxX(), b.minY()}), p.addLine({b.minX(), b.midY()}), p.addLine({b.maxX(), b.maxY()});
                break;
            default:
                p.move({b.minX(), b.minY()}), p.addLine({b.maxX(), b.midY()}), p.addLine({b.minX(), b.maxY()});
                break;
        }
        p.close();
        color_.setFill();
        p.fill();
    }

private:
    UIPopoverArrowDirection dir_;
    UIColor color_;
};

// The window's root view, when it is there: presentations take its space.
std::shared_ptr<UIView> rootViewOf(UIWindow& window) {
    const auto root = window.rootViewController();
    // Asked before view(), so that looking for the root view does not load it.
    if (!root || !root->isViewLoaded()) return nullptr;
    auto view = root->view();
    // A root view that is not a direct child of the window does not count, since its geometry
    // would not be in the window's coordinates.
    return view->superview().get() == &window ? view : nullptr;
}

// Tells which styles can hide the presenter. Callers must add the device test, because off the
// phone only fullScreen does.
bool coversScreen(UIModalPresentationStyle s) {
    using S = UIModalPresentationStyle;
    return s == S::fullScreen || s == S::pageSheet || s == S::formSheet || s == S::automatic || s == S::currentContext;
}
}  // namespace

void UIPresentation::present(const std::shared_ptr<UIViewController>& presenter,
                             const std::shared_ptr<UIViewController>& presented, bool animated) {
    if (!presented) return;
    // A presenter whose view is not loaded has no window; checking first avoids loading it just to
    // find that out.
    auto window = presenter->isViewLoaded() ? presenter->view()->window() : nullptr;
    // Keeps the links one to one: a presenter shows one controller at a time, and a controller has
    // one presenter.
    if (!window || presenter->presented_ || presented->presenting_.lock()) {
        os_log_with_type(OS_LOG_DEFAULT(), OSLogType::error,
                         "Attempt to present a view controller from one whose view is not in the window "
                         "hierarchy or that already presents one");
        return;
    }
    // Touches under way belong to views about to be covered, so they are ended before the backdrop
    // goes in.
    window->cancelAllTouches();
    using S = UIModalPresentationStyle;
    S style = presented->style_;
    bool phone = UIDevice::current().userInterfaceIdiom() == UIUserInterfaceIdiom::phone;
    const auto rootView = rootViewOf(*window);
    // All frames below are in this space. With a root view the backdrop copies its bounds,
    // transform and centre, so a turned root turns the presentation with it; without one the
    // backdrop follows the window by autoresizing.
    CGRect wb = rootView ? rootView->bounds() : window->bounds();
    auto backdrop = std::make_shared<UIPresentationBackdrop>(wb);
    if (rootView)
        matchRoot(*backdrop, *rootView);
    else
        backdrop->setAutoresizingMask(UIViewAutoresizing::flexibleWidth | UIViewAutoresizing::flexibleHeight);
    auto view = presented->view();

    if (style == S::popover) {
        backdrop->popover = presented;
        auto pc = presented->popoverPresentationController();
        auto placement = pc->placeIn(wb, presented->preferredContentSize_, rootView.get());
        pc->setArrowDirection(placement.arrow);
        UIColor bg = pc->backgroundColor().value_or(UIColor::white());
        auto panel = std::make_shared<UIView>(placement.panel);
        panel->setBackgroundColor(bg);
        panel->layer()->setCornerRadius(13);
        panel->setClipsToBounds(true);
        // The bounds, not the frame: the view lies inside the panel, whose own origin is already
        // in the backdrop's space.
        view->setFrame(panel->bounds());
        view->setAutoresizingMask(UIViewAutoresizing::flexibleWidth | UIViewAutoresizing::flexibleHeight);
        panel->addSubview(view);
        if (placement.arrow != UIPopoverArrowDirection::unknown) {
            constexpr CGFloat L = UIPopoverPresentationController::kArrowLength;
            CGPoint tip = placement.arrowTip;
            CGRect r;
            // The box is 26 along the source's edge and 13 deep, with the tip in the middle of
            // that edge. For up with the tip at (100, 50) it spans x 87 to 113 and y 50 to 63, and
            // 63 is where the panel starts.
            switch (placement.arrow) {
                case UIPopoverArrowDirection::up: r = {tip.x - L, tip.y, 2 * L, L}; break;
                case UIPopoverArrowDirection::down: r = {tip.x - L, tip.y - L, 2 * L, L}; break;
                case UIPopoverArrowDirection::left: r = {tip.x, tip.y - L, L, 2 * L}; break;
                default: r = {tip.x - L, tip.y - L, L, 2 * L}; break;
            }
            // A sibling of the panel, not a child, because the panel clips to its rounded corners
            // and would cut the arrow off.
            backdrop->addSubview(std::make_shared<UIPopoverArrowView>(r, placement.arrow, bg));
        }
        backdrop->addSubview(panel);
    } else if ((style == S::pageSheet || style == S::formSheet || style == S::automatic) && !phone) {
        // Sheets float at their own size only off the phone; on a phone they take the last branch
        // and fill the space.
        CGSize size = presented->preferredContentSize_;
        if (size.width <= 0 || size.height <= 0) size = {540, 620};
        size = {std::min(size.width, wb.width()), std::min(size.height, wb.height())};
        backdrop->setBackgroundColor(UIColor::white(0, 0.4));
        // In a space of 1024 × 768 the default size lands at x 242, y 74.
        view->setFrame({wb.midX() - size.width / 2, wb.midY() - size.height / 2, size.width, size.height});
        // Stays centred when the window takes a new size.
        view->setAutoresizingMask(UIViewAutoresizing::flexibleLeftMargin | UIViewAutoresizing::flexibleRightMargin |
                                  UIViewAutoresizing::flexibleTopMargin | UIViewAutoresizing::flexibleBottomMargin);
        backdrop->addSubview(view);
    } else if (style == S::custom || style == S::overFullScreen || style == S::overCurrentContext) {
        // A custom controller (an alert) lays its own view out over the window.
        view->setFrame(wb);
        view->setAutoresizingMask(UIViewAutoresizing::flexibleWidth | UIViewAutoresizing::flexibleHeight);
        backdrop->addSubview(view);
    } else {
        view->setFrame(wb);
        view->setAutoresizingMask(UIViewAutoresizing::flexibleWidth | UIViewAutoresizing::flexibleHeight);
        backdrop->addSubview(view);
    }

    // Linked before the appearance calls, so code run by them already finds its presenter and
    // container.
    presenter->presented_ = presented;
    presented->presenting_ = presenter;
    presented->container_ = backdrop;
    // True for fullScreen on any device, and on a phone also for the sheet styles, automatic and
    // currentContext. A pageSheet on a tablet gives false: the presenter stays visible and gets no
    // disappearance calls.
    bool covers = coversScreen(style) && !(style != S::fullScreen && !phone);
    // Begin comes before the backdrop enters the window and end after it. The animated flag is
    // only handed on to these calls; the view is in place at once either way.
    presented->beginAppearance(true, animated);
    if (covers) presenter->beginAppearance(false, animated);
    window->addSubview(backdrop);
    presented->endAppearance(true, animated);
    if (covers) presenter->endAppearance(false, animated);
}

// The backdrop class is local here, so this is how other code recognises one; the pointer converts
// to false for any other view.
bool UIPresentation::isContainer(const UIView& view) { return dynamic_cast<const UIPresentationBackdrop*>(&view); }

void UIPresentation::matchRoot(UIView& container, const UIView& root) {
    // Bounds, transform and centre are copied because a frame does not describe a view with a
    // transform. Each is compared first, so a repeated call with nothing changed sets nothing.
    if (container.bounds() != root.bounds()) container.setBounds(root.bounds());
    if (container.transform() != root.transform()) container.setTransform(root.transform());
    if (container.center() != root.center()) container.setCenter(root.center());
}

void UIPresentation::dismiss(const std::shared_ptr<UIViewController>& presenter, bool animated) {
    // This copy keeps the controller alive after presenter->presented_ is reset, for the end call
    // that follows.
    auto presented = presenter->presented_;
    if (!presented) return;
    // If A presents B and B presents C, dismissing from A first takes C off B, then B off A.
    if (presented->presented_) dismiss(presented, animated);
    using S = UIModalPresentationStyle;
    bool phone = UIDevice::current().userInterfaceIdiom() == UIUserInterfaceIdiom::phone;
    S style = presented->style_;
    // Must stay the same test as in present(), or the presenter would get a begin and end pair
    // without its counterpart.
    bool covers = coversScreen(style) && !(style != S::fullScreen && !phone);
    if (auto w = presented->container_ ? presented->container_->window() : nullptr) w->cancelAllTouches();
    presented->beginAppearance(false, animated);
    if (covers) presenter->beginAppearance(true, animated);
    if (presented->container_) presented->container_->removeFromSuperview();
    // The view also leaves the backdrop or panel, so the controller can later be presented in a
    // new one.
    if (presented->view_) presented->view_->removeFromSuperview();
    presented->container_.reset();
    // Both links are cleared before the end calls, so code run by those can already present again
    // without being refused.
    presenter->presented_.reset();
    presented->presenting_.reset();
    presented->endAppearance(false, animated);
    if (covers) presenter->endAppearance(true, animated);
}
