/*
 * Builds the alert's views from its title, message and actions, and turns button taps and the
 * Enter and Escape keys into action calls. Both routes end in triggerAction, which finds the
 * action by title, dismisses the alert and runs the handler. The backdrop is first responder while
 * the alert shows. Actions must be added before the view is loaded to get a button, since loadView
 * reads the list once.
 */
#include "platform/uikit/UIAlertController.hpp"

#include <algorithm>

#include "platform/uikit/UIButton.hpp"
#include "platform/uikit/UILabel.hpp"
#include "platform/uikit/UIScreen.hpp"

UIAlertController::UIAlertController(std::string title, std::string message, Style style)
    : message_(std::move(message)), style_(style) {
    setTitle(std::move(title));
    setModalPresentationStyle(UIModalPresentationStyle::custom);
}

namespace {
// Takes the keys while the alert shows.
class AlertBackdrop : public UIView {
public:
    using UIView::UIView;
    bool canBecomeFirstResponder() const override { return true; }
};
}  // namespace

void UIAlertController::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    view()->becomeFirstResponder();
}

void UIAlertController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    // If another view has become first responder meanwhile, it is left alone.
    if (view()->isFirstResponder()) view()->resignFirstResponder();
}

bool UIAlertController::pressKey(UIKey key, UIKeyModifiers modifiers) {
    if (key != UIKey::enter && key != UIKey::escape) return UIViewController::pressKey(key, modifiers);
    const auto wanted = key == UIKey::escape ? UIAlertAction::Style::cancel : UIAlertAction::Style::defaultStyle;
    // A lone cancel-style action answers both keys: Escape by its style, Enter because it is the
    // only one. A destructive action answers Enter only when alone, and Escape not at all.
    for (const auto& a : actions_)
        if (a->style() == wanted || (key == UIKey::enter && actions_.size() == 1)) return triggerAction(a->title());
    // With no matching action the key still counts as handled and is not passed to the base class.
    return true;
}

bool UIAlertController::triggerAction(const std::string& title) {
    for (auto& a : actions_)
        if (a->title() == title && a->isEnabled()) {
            // Dismissing may release the last outside references to the controller, and with it
            // the action list that a refers into. These two copies keep both alive until the
            // handler has returned.
            auto keep = a;
            auto self = std::static_pointer_cast<UIAlertController>(shared_from_this());
            dismiss(true);
            keep->run();
            return true;
        }
    return false;
}

void UIAlertController::loadView() {
    constexpr CGFloat W = 270, pad = 16, row = 44;
    CGRect screen = UIScreen::main().bounds();
    auto root = std::make_shared<AlertBackdrop>(screen);
    root->setBackgroundColor(UIColor::white(0, 0.4));

    auto panel = std::make_shared<UIView>(CGRect{0, 0, W, 0});
    panel->setBackgroundColor(UIColor::white(0.97, 1));
    panel->layer()->setCornerRadius(13);
    panel->setClipsToBounds(true);
    // y is the running bottom edge of the content; the panel gets its real height from it at the
    // end.
    CGFloat y = pad;
    auto addLabel = [&](const std::string& text, UIFont font) {
        if (text.empty()) return;
        auto l = std::make_shared<UILabel>(CGRect{pad, y, W - 2 * pad, 0});
        l->setText(text);
        l->setFont(font);
        l->setNumberOfLines(0);
        l->setTextAlignment(NSTextAlignment::center);
        CGSize s = l->sizeThatFits({W - 2 * pad, 0});
        l->setFrame({pad, y, W - 2 * pad, s.height});
        panel->addSubview(l);
        y += s.height + 4;
    };
    addLabel(title(), UIFont::boldSystemFont(17));
    addLabel(message_, UIFont::systemFont(13));
    // The last label left a gap of 4 below it, so adding 12 makes the full 16. A single label 20
    // high gives 16 + 20 + 4 + 12 = 52 as the top of the buttons.
    y += pad - 4;

    std::vector<std::shared_ptr<UIAlertAction>> ordered = actions_;
    // Works on a copy, so actions_ keeps the order added, which pressKey searches in; the stable
    // partition keeps that order within both groups.
    std::stable_partition(ordered.begin(), ordered.end(),
                          [](auto& a) { return a->style() != UIAlertAction::Style::cancel; });
    bool sideBySide = ordered.size() == 2;
    // The buttons belong to the controller's own view, so a strong reference in their targets
    // would form a cycle and keep the alert alive.
    std::weak_ptr<UIAlertController> weak = std::static_pointer_cast<UIAlertController>(shared_from_this());
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        auto& a = ordered[i];
        // Two actions sit at x = 0 and x = 135, each 135 wide; otherwise each fills the width, 44
        // below the one before.
        CGRect f = sideBySide ? CGRect{i * W / 2, y, W / 2, row} : CGRect{0, y + i * row, W, row};
        auto b = std::make_shared<UIButton>(f, UIButtonType::system);
        b->setTitle(a->title());
        if (a->style() == UIAlertAction::Style::destructive) b->setTitleColor(UIColor::red());
        if (a->style() == UIAlertAction::Style::cancel) b->titleLabel()->setFont(UIFont::boldSystemFont(17));
        else b->titleLabel()->setFont(UIFont::systemFont(17));
        b->setEnabled(a->isEnabled());
        std::string title = a->title();
        b->addTarget([weak, title](UIControl&, UIEvent*) {
            if (auto self = weak.lock()) self->triggerAction(title);
        }, UIControlEvents::touchUpInside);
        panel->addSubview(b);
    }
    y += sideBySide ? row : row * CGFloat(ordered.size());
    // Centring needs the final height, so the frame is set last; the flexible margins then keep
    // the panel centred when the backdrop is resized.
    panel->setFrame({screen.midX() - W / 2, screen.midY() - y / 2, W, y});
    panel->setAutoresizingMask(UIViewAutoresizing::flexibleLeftMargin | UIViewAutoresizing::flexibleRightMargin |
                               UIViewAutoresizing::flexibleTopMargin | UIViewAutoresizing::flexibleBottomMargin);
    root->addSubview(panel);
    setView(root);
}
