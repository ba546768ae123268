#pragma once
// The panes' own layouts, made in code: each view has a cell of a design grid and keeps its own
// size in it (see PaneGridView), the bars lay their buttons out by their titles' widths, and the
// content sits between two margin strips whose widths the panes' margin constraints set.
// Decided here: a margin constraint is the width constraint of its strip; the pad design is
// 1024 × 768 with 30-point margins, the phone design 736 × 414.
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/NSLayoutConstraint.hpp"
#include "platform/uikit/UILabel.hpp"
#include "platform/uikit/UIView.hpp"

class NSBundle;

// Places views in the cells of a design grid laid out for the space the grid is given: a cell
// follows the bounds on each axis, a view keeps its designed size and shape, shrunk only as far
// as its cell needs, and a caption keeps its font on the line below its view.
class PaneGridView : public UIView {
public:
    PaneGridView(CGRect frame, CGSize design) : UIView(frame), design_(design) {}
    struct Placement {
        CGSize size;            // the designed size; a zero side takes the cell's less the inset
        std::shared_ptr<UILabel> caption;
        bool keepHeight = false;  // the height is kept whatever the cell's
        CGFloat inset = 4;
    };
    // Adds `view` (and its caption) as subviews, centred in `cell` of the design.
    void place(const std::shared_ptr<UIView>& view, CGRect cell, Placement placement);
    void layoutSubviews() override;
    CGSize design() const { return design_; }

private:
    struct Slot {
        std::weak_ptr<UIView> view;
        CGRect cell;
        Placement placement;
    };
    CGSize design_;
    std::vector<Slot> slots_;
};

// A row of views across the bounds, each as wide as its content asks (or as given) and as high
// as the row's share given; flexible views share what is left. Views keep their order; when the
// row is too narrow the gaps shrink first.
class BarView : public UIView {
public:
    using UIView::UIView;
    struct Item {
        CGFloat width = 0;        // 0: the view's intrinsic width
        CGFloat height = 0.65;    // a share of the bar's height
        bool flexible = false;
    };
    void add(const std::shared_ptr<UIView>& view, Item item);
    // A flexible space with no view.
    void addSpace();
    void layoutSubviews() override;
    CGFloat gap = 6;

private:
    struct Entry {
        std::weak_ptr<UIView> view;
        Item item;
    };
    std::vector<Entry> entries_;
};

// Content between a left and a right margin strip.
class MarginedView : public UIView {
public:
    explicit MarginedView(CGRect frame) : UIView(frame) {}
    std::shared_ptr<UIView> leftMargin = std::make_shared<UIView>();
    std::shared_ptr<UIView> rightMargin = std::make_shared<UIView>();
    std::shared_ptr<UIView> content;
    // Puts `content` between the strips and returns the width constraints of the strips.
    std::pair<std::shared_ptr<NSLayoutConstraint>, std::shared_ptr<NSLayoutConstraint>>
    install(std::shared_ptr<UIView> content, CGFloat margin);
    void layoutSubviews() override;
};

namespace PaneStyle {
// Where the panes' scenes find the knob strips (the main bundle when null); for tests and tools.
std::shared_ptr<NSBundle>& imageBundle();
std::shared_ptr<UILabel> label(const std::string& text, CGFloat size = 12);
UIColor background();
}  // namespace PaneStyle
