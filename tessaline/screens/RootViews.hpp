#pragma once
// The root screen's own views, made in code: the root view that stacks the top bar, the pane
// area and the keyboard bar, and the tree walk that finds controls of one kind.
// Decided here: the layout is the pad's 1024 × 768 design scaled to the view's height; the
// keyboard bar's top is `keyboardTopGuide`'s height (170 shown, 300 lowered), so the keyboard
// top constraint is that guide's height constraint. A hidden keyboard bar gives its room to the
// pane area.
#include <memory>
#include <vector>

#include "platform/uikit/UIView.hpp"

// Every view of that kind in the tree, the root included: a view before its subviews, subviews
// in order.
template <class V>
std::vector<std::shared_ptr<V>> allSubviewsOfType(const std::shared_ptr<UIView>& root) {
    std::vector<std::shared_ptr<V>> found;
    if (!root) return found;
    std::vector<std::shared_ptr<UIView>> stack{root};
    while (!stack.empty()) {
        auto v = std::move(stack.back());
        stack.pop_back();
        if (auto match = std::dynamic_pointer_cast<V>(v)) found.push_back(std::move(match));
        const auto& subs = v->subviews();
        for (auto it = subs.rbegin(); it != subs.rend(); ++it) stack.push_back(*it);
    }
    return found;
}

class BarView;

class RootView : public UIView {
public:
    static constexpr CGFloat kDesignHeight = 768, kTopBarHeight = 56, kStripHeight = 44, kKeyboardArea = 470,
                             kPadWidth = 56, kSmallestBarHeight = 30;
    using UIView::UIView;
    std::shared_ptr<BarView> topBar;
    std::shared_ptr<UIView> topContainer;
    std::shared_ptr<UIView> keyboardContainer;
    std::shared_ptr<BarView> keyboardStrip;
    std::shared_ptr<UIView> keyboardTopGuide = std::make_shared<UIView>();
    std::weak_ptr<UIView> pitchPad, modWheelPad, keyboard;
    void layoutSubviews() override;
};
