/*
 * Hosts one root controller below a navigation bar and relays its own appearance calls to it.
 * viewDidLoad() adds the bar and the root's view, and each layout pass places both and then copies
 * the root's navigation item into the bar. The bar's button has one handler that looks up the
 * current item at the time of the tap, so show() can swap items without touching the button's
 * targets.
 */
#include "platform/uikit/UINavigationController.hpp"

namespace {
const char* systemTitle(UIBarButtonSystemItem item) {
    switch (item) {
        case UIBarButtonSystemItem::done: return "Done";
        case UIBarButtonSystemItem::cancel: return "Cancel";
        case UIBarButtonSystemItem::edit: return "Edit";
        case UIBarButtonSystemItem::save: return "Save";
    }
    return "";
}
}  // namespace

UIBarButtonItem::UIBarButtonItem(UIBarButtonSystemItem item, Action action)
    : title_(systemTitle(item)), system_(item), action_(std::move(action)) {}

UINavigationBar::UINavigationBar(CGRect frame) : UIView(frame) {
    setBackgroundColor(UIColor(0.97, 0.97, 0.97, 1));
    titleLabel->setTextAlignment(NSTextAlignment::center);
    titleLabel->setFont(UIFont::boldSystemFont(17));
    titleLabel->setNumberOfLines(1);
    rightButton->setHidden(true);
    rightButton->titleLabel()->setFont(UIFont::boldSystemFont(17));
    rightButton->setTitleColor(UIColor(0.0, 0.48, 1.0, 1));
    rightButton->addTarget([this](UIControl&, UIEvent*) {
        // The item may be replaced by its own action; keep it alive while it runs.
        if (auto item = right_) item->trigger();
    }, UIControlEvents::touchUpInside);
}

void UINavigationBar::installSubviews() {
    // Both show() and layoutSubviews() call this, in either order. The two views are added
    // together, so the title's superview answers for both.
    if (titleLabel->superview()) return;
    addSubview(titleLabel);
    addSubview(rightButton);
}

void UINavigationBar::show(const UINavigationItem& item) {
    installSubviews();
    if (titleLabel->text() != item.title) titleLabel->setText(item.title);
    right_ = item.rightBarButtonItem;
    rightButton->setHidden(!right_);
    // Compared first because show() runs at the end of layout passes, where an unconditional write
    // could ask for yet another pass.
    if (right_ && rightButton->title(UIControlState::normal) != right_->title()) rightButton->setTitle(right_->title());
}

void UINavigationBar::layoutSubviews() {
    installSubviews();
    const CGRect b = bounds();
    // The same 70 points are left free on both sides, which keeps the title centred in the bar:
    // 320 wide gives 180. A bar narrower than 140 gives a width of 0, not a negative one.
    titleLabel->setFrame({b.minX() + 70, b.minY(), std::max<CGFloat>(0, b.width() - 140), b.height()});
    rightButton->setFrame({b.maxX() - 68, b.minY(), 64, b.height()});
}

UINavigationController::UINavigationController(std::shared_ptr<UIViewController> rootViewController)
    : root_(std::move(rootViewController)) {}

void UINavigationController::loadView() {
    setView(std::make_shared<UIView>(CGRect{0, 0, 320, 480}));
    view()->setBackgroundColor(UIColor(1, 1, 1, 1));
}

void UINavigationController::viewDidLoad() {
    // shared_from_this() needs the controller to be owned by a shared pointer before its view
    // loads.
    auto self = std::static_pointer_cast<UIViewController>(shared_from_this());
    view()->addSubview(bar_);
    if (root_) {
        addChild(root_);
        view()->addSubview(root_->view());
        root_->didMove(self);
    }
}

void UINavigationController::viewWillAppear(bool animated) {
    if (root_) {
        root_->beginAppearance(true, animated);
        // Filled after the root has begun to appear, so an item it changes during that call is the
        // one shown.
        bar_->show(root_->navigationItem());
    }
}

void UINavigationController::viewDidAppear(bool animated) {
    if (root_) root_->endAppearance(true, animated);
}
void UINavigationController::viewWillDisappear(bool animated) {
    if (root_) root_->beginAppearance(false, animated);
}
void UINavigationController::viewDidDisappear(bool animated) {
    if (root_) root_->endAppearance(false, animated);
}

void UINavigationController::viewDidLayoutSubviews() {
    const CGRect b = view()->bounds();
    bar_->setFrame({b.minX(), b.minY(), b.width(), UINavigationBar::kHeight});
    if (!root_) return;
    const auto content = root_->view();
    content->setFrame({b.minX(), b.minY() + UINavigationBar::kHeight, b.width(),
                       std::max<CGFloat>(0, b.height() - UINavigationBar::kHeight)});
    // Laid out at once so that the root's own layout code has run before the bar reads its item on
    // the next line.
    content->layoutIfNeeded();
    bar_->show(root_->navigationItem());
}
