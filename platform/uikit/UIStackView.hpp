#pragma once
// A view that lays its arranged subviews out in a row or a column.
// Decided here: `fill` gives every view its current length along the axis and stretches the last
// one to the end; `fillEqually` shares the length less the spacing equally. Across the axis,
// `fill` stretches each view to the stack's size and `center` keeps each view's own size,
// centred. Layout runs in `layoutSubviews` (and `layoutArrangedSubviews` for code that wants it
// now).
#include <memory>
#include <vector>

#include "platform/uikit/UIView.hpp"

enum class UILayoutConstraintAxis { horizontal = 0, vertical = 1 };
enum class UIStackViewDistribution { fill = 0, fillEqually = 1 };
enum class UIStackViewAlignment { fill = 0, center = 3 };

class UIStackView : public UIView {
public:
    explicit UIStackView(CGRect frame = {}) : UIView(frame) {}

    UILayoutConstraintAxis axis() const { return axis_; }
    void setAxis(UILayoutConstraintAxis a) { axis_ = a, setNeedsLayout(); }
    UIStackViewDistribution distribution() const { return distribution_; }
    void setDistribution(UIStackViewDistribution d) { distribution_ = d, setNeedsLayout(); }
    UIStackViewAlignment alignment() const { return alignment_; }
    void setAlignment(UIStackViewAlignment a) { alignment_ = a, setNeedsLayout(); }
    CGFloat spacing() const { return spacing_; }
    void setSpacing(CGFloat s) { spacing_ = s, setNeedsLayout(); }

    const std::vector<std::shared_ptr<UIView>>& arrangedSubviews() const { return arranged_; }
    // Also adds the view as a subview.
    void addArrangedSubview(const std::shared_ptr<UIView>& view);
    void removeArrangedSubview(const std::shared_ptr<UIView>& view);

    void layoutSubviews() override { layoutArrangedSubviews(); }
    void layoutArrangedSubviews();
    void willRemoveSubview(const std::shared_ptr<UIView>& view) override;

private:
    UILayoutConstraintAxis axis_ = UILayoutConstraintAxis::horizontal;
    UIStackViewDistribution distribution_ = UIStackViewDistribution::fill;
    UIStackViewAlignment alignment_ = UIStackViewAlignment::fill;
    CGFloat spacing_ = 0;
    std::vector<std::shared_ptr<UIView>> arranged_;
};
