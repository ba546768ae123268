/*
 * Keeps an ordered list of arranged views beside the ordinary subviews and, on a layout pass,
 * walks the unhidden ones with a running position along the axis to set their frames.
 */
#include "platform/uikit/UIStackView.hpp"

#include <algorithm>

void UIStackView::addArrangedSubview(const std::shared_ptr<UIView>& view) {
    if (!view) return;
    // Erasing first keeps a view in the list once, so adding it again moves it to the end.
    std::erase(arranged_, view);
    arranged_.push_back(view);
    addSubview(view);
    setNeedsLayout();
}

void UIStackView::removeArrangedSubview(const std::shared_ptr<UIView>& view) {
    // The view stays a subview with its last frame; the stack just stops placing it.
    std::erase(arranged_, view);
    setNeedsLayout();
}

void UIStackView::willRemoveSubview(const std::shared_ptr<UIView>& view) { std::erase(arranged_, view); }

void UIStackView::layoutArrangedSubviews() {
    std::vector<std::shared_ptr<UIView>> shown;
    for (auto& v : arranged_)
        if (!v->isHidden()) shown.push_back(v);
    // With nothing shown, size() - 1 would wrap around and the share below would divide by zero.
    if (shown.empty()) return;
    const bool horizontal = axis_ == UILayoutConstraintAxis::horizontal;
    const CGRect b = bounds();
    const CGFloat along = horizontal ? b.width() : b.height();
    const CGFloat across = horizontal ? b.height() : b.width();
    const CGFloat gaps = spacing_ * CGFloat(shown.size() - 1);
    const CGFloat equal = std::max<CGFloat>(0, (along - gaps) / CGFloat(shown.size()));
    CGFloat pos = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        auto& v = shown[i];
        const CGRect f = v->frame();
        CGFloat len = distribution_ == UIStackViewDistribution::fillEqually ? equal
                                                                            : (horizontal ? f.width() : f.height());
        // Lengths 50, 60 and 70 with spacing 10 in 300 put the last view at 130, so it gets 170,
        // or 0 once the others overrun.
        if (distribution_ == UIStackViewDistribution::fill && i + 1 == shown.size()) len = std::max<CGFloat>(0, along - pos);
        CGFloat size = across, offset = 0;
        if (alignment_ == UIStackViewAlignment::center) {
            // A view of 20 in 44 gets offset 12; a larger one is cut to 44.
            size = std::min(across, horizontal ? f.height() : f.width());
            offset = (across - size) / 2;
        }
        v->setFrame(horizontal ? CGRect{b.origin.x + pos, b.origin.y + offset, len, size}
                               : CGRect{b.origin.x + offset, b.origin.y + pos, size, len});
        pos += len + spacing_;
    }
}
