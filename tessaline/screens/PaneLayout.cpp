/*
 * Computes the panes' frames by hand: adding a view records it with its wishes and asks for a
 * layout, and layoutSubviews later works out each frame from the bounds of that moment. The grid
 * scales its cells with the bounds, the bar shares out its width, and the margined view takes its
 * split from the widths of its two strips. The grid and the bar record their views weakly, so it
 * is the view tree that keeps them alive. PaneStyle holds the look the panes share.
 */
#include "tessaline/screens/PaneLayout.hpp"

#include <algorithm>

#include "platform/foundation/NSBundle.hpp"
#include "platform/uikit/UIFont.hpp"

void PaneGridView::place(const std::shared_ptr<UIView>& view, CGRect cell, Placement placement) {
    addSubview(view);
    if (placement.caption) addSubview(placement.caption);
    // The placement is moved from here, so the caption has to be added as a subview first.
    slots_.push_back({view, cell, std::move(placement)});
    setNeedsLayout();
}

void PaneGridView::layoutSubviews() {
    const CGRect b = bounds();
    // Both sides divide below, so a design without an area is left without a layout.
    if (design_.width <= 0 || design_.height <= 0) return;
    // The axes scale apart: a 964 × 768 design in 482 × 768 gives cells half as wide and just as
    // high.
    const CGFloat sx = b.width() / design_.width, sy = b.height() / design_.height;
    for (const auto& slot : slots_) {
        const auto v = slot.view.lock();
        if (!v) continue;
        const Placement& p = slot.placement;
        const CGRect c{slot.cell.minX() * sx, slot.cell.minY() * sy, slot.cell.width() * sx, slot.cell.height() * sy};
        const CGFloat captionH = p.caption ? std::ceil(p.caption->font().lineHeight()) + 2 : 0;
        // A cell smaller than its insets and caption leaves a room of zero, never a negative size.
        const CGFloat roomW = std::max<CGFloat>(0, c.width() - 2 * p.inset);
        const CGFloat roomH = std::max<CGFloat>(0, c.height() - 2 * p.inset - captionH);
        CGFloat w = p.size.width > 0 ? p.size.width : roomW, h = p.size.height > 0 ? p.size.height : roomH;
        if (p.keepHeight) {
            w = std::min(w, roomW);
        } else {
            // Shrunk to the room, keeping the designed shape where both sides are designed.
            const CGFloat k = std::min({CGFloat(1), w > 0 ? roomW / w : 1, h > 0 ? roomH / h : 1});
            // A 90 × 90 view in a room of 60 × 80 gets k = 60 / 90 and becomes 60 × 60. With one
            // side left open each side is limited by itself: 0 × 40 in a room of 120 × 30 becomes
            // 120 × 30.
            if (p.size.width > 0 && p.size.height > 0) w *= k, h *= k;
            else w = std::min(w, roomW), h = std::min(h, roomH);
        }
        // View and caption are centred as one block: in a cell 256 high, a view of 90 with a
        // caption line of 17 starts 74.5 below the cell's top. A view that keeps its height starts
        // at the top instead and may reach below its cell.
        const CGFloat top = p.keepHeight ? c.minY() : c.minY() + (c.height() - h - captionH) / 2;
        v->setFrame({c.midX() - w / 2, top, w, h});
        if (p.caption) p.caption->setFrame({c.minX() + 2, top + h + 1, std::max<CGFloat>(0, c.width() - 4), captionH});
    }
}

void BarView::add(const std::shared_ptr<UIView>& view, Item item) {
    addSubview(view);
    entries_.push_back({view, item});
    setNeedsLayout();
}

void BarView::addSpace() { entries_.push_back({{}, {0, 0, true}}); }

void BarView::layoutSubviews() {
    const CGRect b = bounds();
    std::vector<CGFloat> widths;
    CGFloat fixed = 0;
    int flexible = 0;
    for (const auto& e : entries_) {
        // A view that is gone counts with width zero but keeps its place and its gap.
        const auto v = e.view.lock();
        CGFloat w = 0;
        if (e.item.flexible) ++flexible;
        else if (v) w = e.item.width > 0 ? e.item.width : std::ceil(v->intrinsicContentSize().width);
        widths.push_back(w);
        fixed += w;
    }
    const std::size_t n = entries_.size();
    CGFloat g = gap;
    // There is a gap at both ends too, hence n + 1. Three views of 60 in a bar of 200 need 204
    // with gaps of 6, so the gap becomes 20 / 4 = 5. Once the views alone are wider than the bar
    // the gap is zero and the row runs past the right edge.
    if (n > 0 && fixed + g * CGFloat(n + 1) > b.width()) g = std::max<CGFloat>(0, (b.width() - fixed) / CGFloat(n + 1));
    // Three views of 60 and one space in a bar of 300 have five gaps of 6, which leaves 90 for the
    // space.
    const CGFloat spare = std::max<CGFloat>(0, b.width() - fixed - g * CGFloat(n + 1));
    CGFloat x = g;
    for (std::size_t i = 0; i < n; ++i) {
        const auto& e = entries_[i];
        const CGFloat w = e.item.flexible ? spare / CGFloat(std::max(1, flexible)) : widths[i];
        if (const auto v = e.view.lock()) {
            const CGFloat h = std::round(b.height() * e.item.height);
            v->setFrame({x, b.minY() + (b.height() - h) / 2, w, h});
        }
        x += w + g;
    }
}

// The returned pair is left, then right; changing a constraint's constant is how the owner changes
// that margin later.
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
    // The strips' widths are read from their frames and written back below, so a repeated layout
    // gives the same result. The left strip is served first: two strips of 70 in a width of 100
    // become 70 and 30, with nothing left for the content.
    const CGFloat l = std::clamp<CGFloat>(leftMargin->frame().width(), 0, b.width());
    const CGFloat r = std::clamp<CGFloat>(rightMargin->frame().width(), 0, b.width() - l);
    leftMargin->setFrame({0, 0, l, b.height()});
    rightMargin->setFrame({b.width() - r, 0, r, b.height()});
    if (content) content->setFrame({l, 0, b.width() - l - r, b.height()});
}

// Returned by reference so that a caller can assign it. PaneBuilder reads it as it makes each
// knob, so a change reaches only knobs made afterwards.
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
    // Shrinks a long text so far that it shows 9 points of a 12-point caption, never further.
    l->setAdjustsFontSizeToFitWidth(true);
    l->setMinimumScaleFactor(0.75);
    return l;
}

UIColor PaneStyle::background() { return UIColor(0.11, 0.11, 0.12, 1); }
