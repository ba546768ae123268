/*
 * Writes a fixed width or height into a view's frame, and holds the active constraints in one list
 * shared by the whole process. That list keeps a constraint alive after its maker lets go of it;
 * deactivating takes it off but leaves the frame as it was.
 */
#include "platform/uikit/NSLayoutConstraint.hpp"

#include <algorithm>

namespace {
std::vector<std::shared_ptr<NSLayoutConstraint>>& activeConstraints() {
    static std::vector<std::shared_ptr<NSLayoutConstraint>> all;
    return all;
}
}  // namespace

void NSLayoutConstraint::apply() const {
    auto v = item_.lock();
    if (!v || !active_) return;
    CGRect f = v->frame();
    if (attribute_ == NSLayoutAttribute::width)
        f.size.width = constant_;
    else
        f.size.height = constant_;
    v->setFrame(f);
    if (auto s = v->superview()) s->setNeedsLayout();
    v->setNeedsLayout();
}

void NSLayoutConstraint::setConstant(CGFloat c) {
    constant_ = c;
    apply();
}

void NSLayoutConstraint::setActive(bool a) {
    auto& all = activeConstraints();
    // Comes before the early return, so each call, even one that changes nothing, clears out
    // constraints whose view has died.
    std::erase_if(all, [](auto& c) { return c->item_.expired(); });
    if (a == active_) return;
    active_ = a;
    if (a) {
        // shared_from_this needs a shared_ptr to own the constraint already, as
        // NSLayoutDimension::constraint arranges.
        all.push_back(shared_from_this());
        apply();
    } else {
        std::erase(all, shared_from_this());
    }
}

void NSLayoutConstraint::activate(const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints) {
    for (auto& c : constraints) c->setActive(true);
}

std::vector<std::shared_ptr<NSLayoutConstraint>> NSLayoutConstraint::constraints(const UIView& view) {
    std::vector<std::shared_ptr<NSLayoutConstraint>> out;
    for (auto& c : activeConstraints())
        if (c->firstItem().get() == &view) out.push_back(c);
    return out;
}
