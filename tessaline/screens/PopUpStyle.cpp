/*
 * Builds and styles plain UIKit views for the pop-ups and keeps no state of its own. The makers
 * add each new view to its parent, which then owns it, so a caller may keep just a weak pointer to
 * the result.
 */
#include "tessaline/screens/PopUpStyle.hpp"

#include "platform/uikit/UIAlertController.hpp"
#include "platform/uikit/UIFont.hpp"

namespace PopUpStyle {
UIColor background() { return UIColor(34 / 255.0, 34 / 255.0, 34 / 255.0, 1); }

void makeRoot(UIView& view, CGSize size) {
    view.setFrame({0, 0, size.width, size.height});
    view.setBackgroundColor(background());
    frameView(view);
}

std::shared_ptr<UILabel> label(UIView& parent, const std::string& text, CGRect frame, CGFloat size,
                               NSTextAlignment alignment) {
    auto l = std::make_shared<UILabel>(frame);
    l->setText(text);
    // When the named font can't be found, the system font of the same size takes its place, so the
    // label has a font either way.
    l->setFont(UIFont::named(kSegmentFont, size).value_or(UIFont::systemFont(size)));
    l->setTextColor(UIColor(187 / 255.0, 187 / 255.0, 187 / 255.0, 1));
    l->setTextAlignment(alignment);
    // 0 lifts the limit on lines, so longer texts such as the velocity description can wrap within
    // their frame.
    l->setNumberOfLines(0);
    parent.addSubview(l);
    return l;
}

std::shared_ptr<UISegmentedControl> segments(UIView& parent, const std::vector<std::string>& titles, CGRect frame) {
    auto s = std::make_shared<UISegmentedControl>(titles, frame);
    s->tintColor = UIColor(0.8, 0.8, 0.8, 1);
    s->layer()->setBorderColor(CGColor{0.5, 0.5, 0.5, 1});
    s->setBackgroundColor(background());
    parent.addSubview(s);
    return s;
}

void frameView(UIView& view) {
    view.layer()->setBorderColor(kBorder);
    view.layer()->setBorderWidth(2);
}

void useSegmentFont(UISegmentedControl& control) {
    control.setTitleTextAttributes(UIFont::named(kSegmentFont, 16), UIControlState::normal);
}

void presentOkAlert(UIViewController& from, const std::string& title, const std::string& message) {
    auto alert = UIAlertController::make(title, message, UIAlertController::Style::alert);
    alert->addAction(UIAlertAction::make("Ok", UIAlertAction::Style::defaultStyle));
    from.present(alert, true);
}
}  // namespace PopUpStyle
