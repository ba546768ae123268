/*
 * Computes where a pop-over's panel and arrow go. placeIn() converts the source rectangle into the
 * target space and hands it to place(), which works on rectangles alone: it picks a side, stands
 * the panel there and pushes it inside the margins. Neither stores the result, so the caller
 * passes the direction on through setArrowDirection().
 */
#include "platform/uikit/UIPopoverPresentationController.hpp"

#include <algorithm>

UIPopoverPresentationController::Placement UIPopoverPresentationController::placeIn(const CGRect& window,
                                                                                     CGSize preferred,
                                                                                     const UIView* space) {
    std::optional<CGRect> source;
    // The source view is held weakly; once it is gone there is no source and the panel is centred.
    if (auto v = sourceView()) {
        CGRect r = sourceRect_.isEmpty() ? v->bounds() : sourceRect_;
        source = v->convertTo(r, space);
    }
    return place(preferred, window, source, permitted_);
}

UIPopoverPresentationController::Placement UIPopoverPresentationController::place(CGSize size, const CGRect& window,
                                                                                  std::optional<CGRect> source,
                                                                                  UIPopoverArrowDirection permitted) {
    using D = UIPopoverArrowDirection;
    // One missing dimension replaces both, so a width of 200 with height 0 becomes the full
    // default size.
    if (size.width <= 0 || size.height <= 0) size = kDefaultSize;
    CGRect area = window.insetBy(kMargin, kMargin);
    // Cut before a side is chosen, so the fit test uses the final size: in a 320 × 480 window the
    // default becomes 300 × 460.
    size = {std::min(size.width, area.width()), std::min(size.height, area.height())};
    Placement out;
    // The mask reduces unknown, which has all bits set, to any.
    unsigned bits = unsigned(permitted) & unsigned(D::any);
    if (!source || bits == 0) {
        out.panel = {window.midX() - size.width / 2, window.midY() - size.height / 2, size.width, size.height};
        return out;
    }
    const CGRect s = *source;
    const D order[4] = {D::up, D::down, D::left, D::right};
    // The room beside the source in each direction, along the axis the panel would stand on.
    auto room = [&](D d) {
        // The direction is where the arrow points, so up measures the room below the source: an
        // area ending at 470 and a source ending at 100 leave 357 after the arrow.
        switch (d) {
            case D::up: return area.maxY() - s.maxY() - kArrowLength;
            case D::down: return s.minY() - kArrowLength - area.minY();
            case D::left: return area.maxX() - s.maxX() - kArrowLength;
            default: return s.minX() - kArrowLength - area.minX();
        }
    };
    auto needed = [&](D d) { return d == D::up || d == D::down ? size.height : size.width; };
    D chosen = D::unknown;
    for (D d : order)
        if ((bits & unsigned(d)) && room(d) >= needed(d)) {
            chosen = d;
            break;
        }
    bool covers = false;
    if (chosen == D::unknown) {
        // A panel cut to the room would cut its content: it keeps its size, placed on the side
        // with the most room and moved inside the margins over its source, without an arrow.
        CGFloat best = -1e18;
        // Room can be negative, hence the very low start; as bits is not zero, some side is
        // chosen. On a tie the earlier direction stays.
        for (D d : order)
            if ((bits & unsigned(d)) && room(d) > best) best = room(d), chosen = d;
        covers = true;
    }
    auto clampInto = [](CGFloat v, CGFloat lo, CGFloat hi) { return std::max(lo, std::min(v, hi)); };
    CGRect p;
    switch (chosen) {
        case D::up:
            p = {s.midX() - size.width / 2, s.maxY() + kArrowLength, size.width, size.height};
            out.arrowTip = {s.midX(), s.maxY()};
            break;
        case D::down:
            p = {s.midX() - size.width / 2, s.minY() - kArrowLength - size.height, size.width, size.height};
            out.arrowTip = {s.midX(), s.minY()};
            break;
        case D::left:
            p = {s.maxX() + kArrowLength, s.midY() - size.height / 2, size.width, size.height};
            out.arrowTip = {s.maxX(), s.midY()};
            break;
        default:
            p = {s.minX() - kArrowLength - size.width, s.midY() - size.height / 2, size.width, size.height};
            out.arrowTip = {s.minX(), s.midY()};
            break;
    }
    // Only the panel moves, not the arrow tip. A panel 200 wide centred on x 300 in a 320 window
    // goes from 200 to 110, while the tip stays at 300.
    p.origin.x = clampInto(p.origin.x, area.minX(), area.maxX() - p.size.width);
    p.origin.y = clampInto(p.origin.y, area.minY(), area.maxY() - p.size.height);
    out.panel = p;
    // arrowTip is filled in even without an arrow, so readers must check arrow first.
    out.arrow = covers ? D::unknown : chosen;
    return out;
}
