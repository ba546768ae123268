#pragma once
// How a controller presented in the pop-over style is placed: a panel of its preferred content
// size anchored at a rectangle of a source view, with an arrow pointing at it.
// Decided here (placement):
// - The panel keeps 10 points from the window's edges; the arrow is 13 points long.
// - Directions are tried in the order up (panel below the source), down (above), left (to the
//   right), right (to the left), among the permitted ones; the first where the whole panel fits
//   wins. When none fits, the panel keeps its size (its content is laid out for it): it stands on
//   the side of the permitted direction with the most room, moved inside the margins over its
//   source, with no arrow (`arrowDirection` unknown). Only a panel larger than the window less its
//   margins is cut to that.
// - Along the other axis the panel is centred on the source rectangle, then moved inside the
//   margins.
// - With no permitted direction (or no source view) the panel is centred in the window and has
//   no arrow (`arrowDirection` unknown).
// - An empty source rectangle means the source view's bounds; a preferred size of zero means
//   320 × 480.
// - A touch outside the panel dismisses the pop-over (and is not passed on).
#include <functional>
#include <memory>
#include <optional>

#include "platform/uikit/UIColor.hpp"
#include "platform/uikit/UIView.hpp"

enum class UIPopoverArrowDirection : unsigned {
    up = 1,
    down = 2,
    left = 4,
    right = 8,
    any = 15,
    unknown = ~0u,
};
inline constexpr UIPopoverArrowDirection operator|(UIPopoverArrowDirection a, UIPopoverArrowDirection b) {
    return UIPopoverArrowDirection(unsigned(a) | unsigned(b));
}

class UIViewController;

class UIPopoverPresentationController {
public:
    static constexpr CGFloat kMargin = 10;
    static constexpr CGFloat kArrowLength = 13;
    static constexpr CGSize kDefaultSize{320, 480};

    std::shared_ptr<UIView> sourceView() const { return sourceView_.lock(); }
    void setSourceView(const std::shared_ptr<UIView>& v) { sourceView_ = v; }
    CGRect sourceRect() const { return sourceRect_; }
    void setSourceRect(const CGRect& r) { sourceRect_ = r; }
    UIPopoverArrowDirection permittedArrowDirections() const { return permitted_; }
    void setPermittedArrowDirections(UIPopoverArrowDirection d) { permitted_ = d; }
    std::optional<UIColor> backgroundColor() const { return background_; }
    void setBackgroundColor(std::optional<UIColor> c) { background_ = c; }
    // Where the arrow points after placement.
    UIPopoverArrowDirection arrowDirection() const { return arrow_; }
    // Called when a touch outside closes the pop-over.
    std::function<void()> didDismiss;

    struct Placement {
        CGRect panel;          // window coordinates
        UIPopoverArrowDirection arrow = UIPopoverArrowDirection::unknown;
        CGPoint arrowTip;      // window coordinates; the middle of the source's facing edge
    };
    // The placement for a panel of `size` in a window of `window` bounds.
    static Placement place(CGSize size, const CGRect& window, std::optional<CGRect> source,
                           UIPopoverArrowDirection permitted);
    // In the coordinates of `space` (the window when null), whose bounds are `windowBounds`.
    Placement placeIn(const CGRect& windowBounds, CGSize preferred, const UIView* space = nullptr);
    void setArrowDirection(UIPopoverArrowDirection d) { arrow_ = d; }

private:
    std::weak_ptr<UIView> sourceView_;
    CGRect sourceRect_;
    UIPopoverArrowDirection permitted_ = UIPopoverArrowDirection::any;
    std::optional<UIColor> background_;
    UIPopoverArrowDirection arrow_ = UIPopoverArrowDirection::unknown;
};
