#pragma once
// What the root screen's pop-ups share: the dark look of their views, their labels, segmented
// controls and buttons, the border every pop-up's view gets when it loads, and the plain alert
// with one "Ok" button they show.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UILabel.hpp"
#include "platform/uikit/UISegmentedControl.hpp"
#include "platform/uikit/UIViewController.hpp"
#include "tessaline/controls/ButtonControls.hpp"

namespace PopUpStyle {
inline constexpr CGColor kBorder{17 / 255.0, 17 / 255.0, 17 / 255.0, 1};
inline constexpr const char* kSegmentFont = "Avenir Next Condensed";

UIColor background();
// Lays `view` out as a pop-up's root of `size`, framed: every pop-up built on it has the border.
void makeRoot(UIView& view, CGSize size);
std::shared_ptr<UILabel> label(UIView& parent, const std::string& text, CGRect frame, CGFloat size = 15,
                               NSTextAlignment alignment = NSTextAlignment::left);
std::shared_ptr<UISegmentedControl> segments(UIView& parent, const std::vector<std::string>& titles, CGRect frame);
template <class B>
std::shared_ptr<B> button(UIView& parent, const std::string& title, CGRect frame) {
    auto b = makeValueButton<B>();
    b->setTitle(title);
    b->setFrame(frame);
    parent.addSubview(b);
    return b;
}
// A 2-point border in (17, 17, 17)/255.
void frameView(UIView& view);
// The title font of the normal state, "Avenir Next Condensed" at 16 points.
void useSegmentFont(UISegmentedControl& control);
// Presents, animated, an alert with one "Ok" button of the default style and no handler.
void presentOkAlert(UIViewController& from, const std::string& title, const std::string& message);
// A button's callback that calls `action` on the controller while it lives.
template <class C>
ValueCallback weakly(const std::shared_ptr<C>& controller, std::function<void(C&, double)> action) {
    return [weak = std::weak_ptr<C>(controller), action = std::move(action)](double v) {
        if (auto c = weak.lock()) action(*c, v);
    };
}
}  // namespace PopUpStyle
