#pragma once
// The panes' own layouts, made in code: each view keeps a rectangle of a design size and is
// placed by scaling that rectangle to the content's bounds (uniformly, centred), and the content
// sits between two margin strips whose widths the panes' margin constraints set.
// Decided here: a margin constraint is the width constraint of its strip; the pad design is
// 1024 × 768 with 30-point margins, the phone design 736 × 414.
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/NSLayoutConstraint.hpp"
#include "platform/uikit/UILabel.hpp"
#include "platform/uikit/UIView.hpp"

class NSBundle;

class PaneGridView : public UIView {
public:
    PaneGridView(CGRect frame, CGSize design) : UIView(frame), design_(design) {}
    // Adds `view` as a subview placed at `rect` of the design.
    void place(const std::shared_ptr<UIView>& view, CGRect rect);
    void layoutSubviews() override;
    CGSize design() const { return design_; }

private:
    struct Slot {
        std::weak_ptr<UIView> view;
        CGRect rect;
    };
    CGSize design_;
    std::vector<Slot> slots_;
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
