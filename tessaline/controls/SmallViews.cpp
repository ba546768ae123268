/*
 * Builds the version label and styles the link button, the sound cell and the rotated label.
 * VersionLabel reads its two strings once at construction and makes its text label on first
 * demand; the setters then update that label if it exists and otherwise just store the value for
 * later. The text label is attached by setUpTextLabel, which create and awakeFromNib both call.
 */
#include "tessaline/controls/SmallViews.hpp"

#include <cmath>

#include "platform/foundation/NSBundle.hpp"
#include "tessaline/controls/DeviceModel.hpp"

namespace {
const NSBundle& orMain(const NSBundle* b) { return b ? *b : NSBundle::mainBundle(); }
}  // namespace

VersionLabel::VersionLabel(CGRect frame, const NSBundle* bundle)
    : UIView(frame),
      build(buildVersion(orMain(bundle)).value_or("n/a")),
      version(shortVersion(orMain(bundle)).value_or("n/a")) {}

VersionLabel::VersionLabel(const NSCoder& coder)
    : UIView(coder),
      build(buildVersion(NSBundle::mainBundle()).value_or("n/a")),
      version(shortVersion(NSBundle::mainBundle()).value_or("n/a")) {}

std::shared_ptr<VersionLabel> VersionLabel::create(CGRect frame, const NSBundle* bundle) {
    auto label = std::make_shared<VersionLabel>(frame, bundle);
    label->setUpTextLabel();
    return label;
}

std::string VersionLabel::displayText() const {
    // For version 1.2 and build 34 this gives "1.2" with both flags off and "Version: 1.2-34" with
    // both on.
    return (showVersionText_ ? "Version: " : "") + version + (showBuild_ ? "-" + build : "");
}

std::shared_ptr<UILabel> VersionLabel::textLabel() {
    if (!textLabel_) {
        // The label must be stored before applyFont, which does nothing while textLabel_ is null.
        textLabel_ = std::make_shared<UILabel>(frame());
        applyFont();
        textLabel_->setText(displayText());
        textLabel_->setTextAlignment(NSTextAlignment::center);
    }
    return textLabel_;
}

void VersionLabel::applyFont() {
    if (!textLabel_) return;
    // An unknown name keeps the platform's default font.
    if (auto f = UIFont::named(fontName_, fontSize_)) textLabel_->setFont(*f);
    textLabel_->setTextColor(fontColour_);
}

void VersionLabel::setUpTextLabel() {
    auto label = textLabel();
    // This check lets setUpTextLabel run again without adding the label twice.
    if (label->superview().get() != this) addSubview(label);
    applyFont();
    // The label was created with frame(), which is in the parent's coordinates; as a subview it
    // needs this view's bounds.
    label->setFrame(bounds());
    label->setAutoresizingMask(UIViewAutoresizing::flexibleWidth | UIViewAutoresizing::flexibleHeight);
}

void VersionLabel::setShowBuild(bool s) {
    showBuild_ = s;
    if (textLabel_) textLabel_->setText(displayText());
}

void VersionLabel::setShowVersionText(bool s) {
    showVersionText_ = s;
    if (textLabel_) textLabel_->setText(displayText());
}

void VersionLabel::setFontSize(CGFloat s) {
    fontSize_ = s;
    applyFont();
}

void VersionLabel::setFontName(std::string n) {
    fontName_ = std::move(n);
    applyFont();
}

void VersionLabel::setFontColour(const UIColor& c) {
    fontColour_ = c;
    applyFont();
}

UrlButton::UrlButton(const NSCoder& coder) : UIButton(coder) {
    setClipsToBounds(true);
    layer()->setCornerRadius(2);
    layer()->setBorderWidth(1);
}

void CollectionViewCell::awakeFromNib() {
    auto selected = std::make_shared<UIView>();
    selected->setBackgroundColor(UIColor(55 / 255.0, 60 / 255.0, 67 / 255.0, 1));
    setSelectedBackgroundView(selected);
}

void CollectionViewCell::setSelected(bool s, bool animated) {
    UICollectionViewCell::setSelected(s, animated);
    // The cell does not own the label, so it may be gone by now.
    if (auto label = soundLabel.lock())
        label->setTextColor(s ? UIColor::white() : UIColor(187 / 255.0, 187 / 255.0, 187 / 255.0, 1));
}

// Each call replaces the transform, so turns do not add up: 90 then 45 leaves 45 degrees.
void RotatableLabel::setRotation(int degrees) { setTransform(CGAffineTransform::rotationAngle(degrees * M_PI / 180)); }
