#pragma once
// Width and height constraints made from a view's anchors. An active constraint sets that side
// of its view's frame to its constant, at activation and whenever the constant changes, and asks
// the superview for layout. Constraints on one side apply in activation order, so the last one
// activated wins.
// Decided here: only constant sizes exist; the system keeps active constraints until they are
// deactivated or their view is gone.
#include <memory>
#include <vector>

#include "platform/uikit/UIView.hpp"

enum class NSLayoutAttribute : int { width = 7, height = 8 };

class NSLayoutConstraint : public std::enable_shared_from_this<NSLayoutConstraint> {
public:
    NSLayoutConstraint(std::weak_ptr<UIView> item, NSLayoutAttribute attribute, CGFloat constant)
        : item_(std::move(item)), attribute_(attribute), constant_(constant) {}

    std::shared_ptr<UIView> firstItem() const { return item_.lock(); }
    NSLayoutAttribute firstAttribute() const { return attribute_; }
    CGFloat constant() const { return constant_; }
    void setConstant(CGFloat c);
    bool isActive() const { return active_; }
    void setActive(bool a);
    static void activate(const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints);
    // The active constraints of a view, in activation order.
    static std::vector<std::shared_ptr<NSLayoutConstraint>> constraints(const UIView& view);

private:
    void apply() const;
    std::weak_ptr<UIView> item_;
    NSLayoutAttribute attribute_;
    CGFloat constant_;
    bool active_ = false;
};

class NSLayoutDimension {
public:
    NSLayoutDimension(std::weak_ptr<UIView> view, NSLayoutAttribute attribute) : view_(std::move(view)), attribute_(attribute) {}
    std::shared_ptr<NSLayoutConstraint> constraint(CGFloat equalToConstant) const {
        return std::make_shared<NSLayoutConstraint>(view_, attribute_, equalToConstant);
    }

private:
    std::weak_ptr<UIView> view_;
    NSLayoutAttribute attribute_;
};

inline NSLayoutDimension widthAnchor(const std::shared_ptr<UIView>& view) {
    return {view, NSLayoutAttribute::width};
}
inline NSLayoutDimension heightAnchor(const std::shared_ptr<UIView>& view) {
    return {view, NSLayoutAttribute::height};
}
