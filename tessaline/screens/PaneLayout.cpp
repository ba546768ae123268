#include "tessaline/screens/PaneLayout.hpp"

#include <algorithm>

#include "platform/foundation/NSBundle.hpp"
#include "platform/uikit/UIFont.hpp"

void PaneGridView::place(const std::shared_ptr<UIView>& view, CGRect rect) {
    addSubview(view);
    slots_.push_back({view, rect});
    setNeedsLayout();
}

void PaneGridView::layoutSubviews() {
    const CGRect b = bounds();
    if (design_.width <= 0 || design_.height <= 0) return;
    const CGFloat s = std::min(b.width() / design_.width, b.height() / design_.height);
    const CGFloat x0 = (b.width() - design_.width * s) / 2, y0 = (b.height() - design_.height * s) / 2;
    for (const auto& slot : slots_)
        if (const auto v = slot.view.lock())
            v->setFrame({x0 + slot.rect.minX() * s, y0 + slot.rect.minY() * s, slot.rect.width() * s,
                         slot.rect.height() * s});
}

std::pair<std::shared_ptr<NSLayoutConstraint>, std::shared_ptr<NSLayoutConstraint>>
MarginedView::install(std::shared_ptr<UIView> c, CGFloat margin) {
    content = std::move(c);
    addSubview(leftMargin);
    addSubview(rightMargin);
    addSubview(content);
    auto left = std::make_shared<NSLayoutConstraint>(leftMargin, NSLayoutAttribute::width, margin);
    auto right = std::make_shared<NSLayoutConstraint>(rightMargin, NSLayoutAttribute::width, margin);
    NSLayoutConstraint::activate({left, right});
    setNeedsLayout();
    return {left, right};
}

void MarginedView::layoutSubviews() {
    const CGRect b = bounds();
    const CGFloat l = std::clamp<CGFloat>(leftMargin->frame().width(), 0, b.width());
    const CGFloat r = std::clamp<CGFloat>(rightMargin->frame().width(), 0, b.width() - l);
    leftMargin->setFrame({0, 0, l, b.height()});
    rightMargin->setFrame({b.width() - r, 0, r, b.height()});
    if (content) content->setFrame({l, 0, b.width() - l - r, b.height()});
}

std::shared_ptr<NSBundle>& PaneStyle::imageBundle() {
    static std::shared_ptr<NSBundle> bundle;
    return bundle;
}

std::shared_ptr<UILabel> PaneStyle::label(const std::string& text, CGFloat size) {
    auto l = std::make_shared<UILabel>();
    l->setText(text);
    l->setFont(UIFont::systemFont(size));
    l->setTextColor(UIColor(0.85, 0.85, 0.88, 1));
    l->setTextAlignment(NSTextAlignment::center);
    l->setAdjustsFontSizeToFitWidth(true);
    return l;
}

UIColor PaneStyle::background() { return UIColor(0.11, 0.11, 0.12, 1); }
