/*
 * Gives a controller its view on first demand, keeps the links between parent and child, and turns
 * storyboard segues into an embed, a custom action or a presentation. `performSegue` looks the
 * segue up, configures the destination and hands over to `UIStoryboardSegue::perform`, which comes
 * back through `addChild` or `present`. Owning pointers run from parent to child and from
 * presenter to presented; the way back is weak, so these links form no cycle. Much of this calls
 * `shared_from_this`, so a `shared_ptr` must already own the controller.
 */
#include "platform/uikit/UIViewController.hpp"

#include <algorithm>

#include "platform/foundation/NSException.hpp"
#include "platform/foundation/OSLog.hpp"
#include "platform/uikit/UIDevice.hpp"
#include "platform/uikit/UIPopoverPresentationController.hpp"
#include "platform/uikit/UIPresentation.hpp"
#include "platform/uikit/UIScreen.hpp"
#include "platform/uikit/UIStoryboard.hpp"
#include "platform/uikit/UIWindow.hpp"

UIViewController::UIViewController() = default;
UIViewController::UIViewController(const NSCoder&) {}
UIViewController::~UIViewController() = default;

// `loading_` stops recursion: a `loadView` override that asks for `view()` before setting one gets
// null instead of starting a second load. The scene's builder runs once `view_` is set, so it can
// add subviews through `view()`, and `viewDidLoad` comes last, when those exist.
std::shared_ptr<UIView> UIViewController::view() {
    if (!view_ && !loading_) {
        UIKitAssertMainThread("a controller's view");
        loading_ = true;
        loadView();
        if (!view_) setView(std::make_shared<UIView>(UIScreen::main().bounds()));
        if (storyboard_)
            if (auto* s = storyboard_->scene(scene_); s && s->buildView) s->buildView(*this);
        loading_ = false;
        viewDidLoad();
    }
    return view_;
}

// Unlinking comes before linking, so setting the same view again leaves it linked. After a null
// view, the next `view()` loads afresh and calls `viewDidLoad` again.
void UIViewController::setView(const std::shared_ptr<UIView>& v) {
    if (view_) view_->setViewController(nullptr);
    view_ = v;
    if (v) v->setViewController(std::static_pointer_cast<UIViewController>(shared_from_this()));
}

void UIViewController::loadView() { setView(std::make_shared<UIView>(UIScreen::main().bounds())); }

UITraitCollection UIViewController::traitCollection() const {
    if (view_) return view_->traitCollection();
    return UIDevice::current().traitCollection();
}

std::shared_ptr<UIResponder> UIViewController::next() const {
    if (view_)
        if (auto s = view_->superview()) return s;
    if (auto p = presenting_.lock()) return p;
    return nullptr;
}

void UIViewController::beginAppearance(bool appearing, bool animated) {
    if (appearing)
        viewWillAppear(animated);
    else
        viewWillDisappear(animated);
}

void UIViewController::endAppearance(bool appearing, bool animated) {
    if (appearing)
        viewDidAppear(animated);
    else
        viewDidDisappear(animated);
}

// ---- containment

void UIViewController::addChild(const std::shared_ptr<UIViewController>& child) {
    if (!child || child.get() == this) return;
    auto self = std::static_pointer_cast<UIViewController>(shared_from_this());
    if (child->parent() == self) return;
    // Leaving the old parent first keeps the child in one list only. `didMove(self)` is not sent
    // here: the caller sends it once the view is in place, as the embed segue does.
    child->removeFromParent();
    child->willMove(self);
    children_.push_back(child);
    child->parent_ = self;
}

void UIViewController::removeFromParent() {
    auto p = parent();
    if (!p) return;
    // The parent's list may hold the last strong reference, so `self` keeps this object alive
    // through `didMove`.
    auto self = std::static_pointer_cast<UIViewController>(shared_from_this());
    std::erase(p->children_, self);
    parent_.reset();
    didMove(nullptr);
}

// ---- presentation

std::shared_ptr<UIPopoverPresentationController> UIViewController::popoverPresentationController() {
    if (style_ != UIModalPresentationStyle::popover) return nullptr;
    if (!popover_) popover_ = std::make_shared<UIPopoverPresentationController>();
    return popover_;
}

void UIViewController::present(const std::shared_ptr<UIViewController>& controller, bool animated,
                               std::function<void()> completion) {
    UIKitAssertMainThread("present");
    auto self = std::static_pointer_cast<UIViewController>(shared_from_this());
    UIPresentation::present(self, controller, animated);
    if (completion) completion();
}

void UIViewController::dismiss(bool animated, std::function<void()> completion) {
    UIKitAssertMainThread("dismiss");
    auto self = std::static_pointer_cast<UIViewController>(shared_from_this());
    // A controller that presents something dismisses that; otherwise its presenter is asked to
    // dismiss it. If A presents B and B presents C, a call on B is aimed at C, not at B itself.
    std::shared_ptr<UIViewController> presenter = presented_ ? self : presenting_.lock();
    if (presenter) UIPresentation::dismiss(presenter, animated);
    if (completion) completion();
}

// ---- segues

void UIViewController::prepare(UIStoryboardSegue&, const std::shared_ptr<UIResponder>&) {}

void UIViewController::performSegue(const std::string& identifier, const std::shared_ptr<UIResponder>& sender) {
    // The lookup precedes `shouldPerformSegue`, so an unknown identifier raises even if an
    // override would refuse the segue. `raise` throws, so `t` is not null below.
    const UIStoryboardSegueTemplate* t = storyboard_ ? storyboard_->segue(scene_, identifier) : nullptr;
    if (!t) {
        std::string reason = "Receiver has no segue with identifier '" + identifier + "'";
        os_log_with_type(OS_LOG_DEFAULT(), OSLogType::error, reason);
        NSException::raise(NSInvalidArgumentException, reason);
    }
    if (!shouldPerformSegue(identifier, sender)) return;
    auto self = std::static_pointer_cast<UIViewController>(shared_from_this());
    auto destination = storyboard_->instantiateViewController(t->destination);
    UIStoryboardSegue segue(identifier, self, destination);
    segue.kind = t->kind;
    segue.animated = t->animated;
    std::shared_ptr<UIView> anchor = t->anchor ? t->anchor(*this) : nullptr;
    if (!anchor) anchor = view();
    if (t->kind == UIStoryboardSegue::Kind::popover) {
        // The style has to be set first: `popoverPresentationController` returns null for other
        // styles.
        destination->setModalPresentationStyle(UIModalPresentationStyle::popover);
        auto p = destination->popoverPresentationController();
        p->setSourceView(anchor);
        p->setSourceRect(anchor->bounds());
        p->setPermittedArrowDirections(UIPopoverArrowDirection(t->arrowDirections));
    } else if (t->style != UIModalPresentationStyle::automatic) {
        destination->setModalPresentationStyle(t->style);
    }
    segue.container = anchor;
    prepare(segue, sender);
    segue.perform();
}

void UIStoryboardSegue::perform() {
    switch (kind) {
        case Kind::embed: {
            // The order gives `willMove`, the insertion of the view, then `didMove`. The frame
            // fills the holder now, and the flexible mask keeps it filling when the holder
            // resizes.
            source_->addChild(destination_);
            auto v = destination_->view();
            auto holder = container ? container : source_->view();
            v->setFrame(holder->bounds());
            v->setAutoresizingMask(UIViewAutoresizing::flexibleWidth | UIViewAutoresizing::flexibleHeight);
            holder->addSubview(v);
            destination_->didMove(source_);
            break;
        }
        case Kind::custom:
            if (customPerform) customPerform(*this);
            break;
        default: source_->present(destination_, animated); break;
    }
}
