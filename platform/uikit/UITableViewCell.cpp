/*
 * Provides the cell base, which stacks background, selected background and content view, and the
 * table cell, which adds labels, an accessory and room for a reorder control. Setters record state
 * and then refresh the backgrounds or request layout. Layout runs from the base outward: the
 * content view is sized first and the labels are placed within it. Accessory marks are drawn by
 * the cell itself, while an accessory view is a real subview that replaces them.
 */
#include "platform/uikit/UITableViewCell.hpp"

#include "platform/coregraphics/UIGraphics.hpp"
#include "platform/uikit/UIBezierPath.hpp"

UICellBase::UICellBase(CGRect frame, std::string reuseIdentifier)
    : UIView(frame), reuseIdentifier_(std::move(reuseIdentifier)) {
    // Made but not attached here: no shared_ptr owns the cell during construction, so
    // updateBackgrounds adds it later.
    contentView_ = std::make_shared<UIView>(bounds());
}

void UICellBase::setBackgroundView(std::shared_ptr<UIView> v) {
    // The old view is detached before its pointer is replaced, or it would stay on screen behind
    // the new one. Passing null just removes it.
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(v);
    updateBackgrounds();
}

void UICellBase::setSelectedBackgroundView(std::shared_ptr<UIView> v) {
    if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
    selectedBackgroundView_ = std::move(v);
    updateBackgrounds();
}

void UICellBase::setSelected(bool s, bool) {
    // Kept apart from highlighted_, so the selected background stays as long as either flag is
    // set. The animation argument is ignored.
    selected_ = s;
    updateBackgrounds();
    setNeedsDisplay();
}

void UICellBase::setHighlighted(bool h, bool) {
    highlighted_ = h;
    updateBackgrounds();
    setNeedsDisplay();
}

void UICellBase::prepareForReuse() {
    // Clears just these two flags; text and accessories from the earlier row aren't touched here,
    // so whoever fills the cell must set them again.
    selected_ = highlighted_ = false;
    updateBackgrounds();
}

// Back to front: background, selected background, content.
void UICellBase::updateBackgrounds() {
    // Not owned yet (still in a constructor): the first layout attaches the views.
    if (weak_from_this().expired()) return;
    if (!contentView_->superview()) addSubview(contentView_);
    // With both backgrounds they take indices 0 and 1; with the selected one alone it takes 0.
    // Either way the content view is pushed above them.
    std::size_t at = 0;
    if (backgroundView_) {
        backgroundView_->setFrame(bounds());
        insertSubview(backgroundView_, at++);
    }
    if (selectedBackgroundView_) {
        bool show = (selected_ || highlighted_) && showsSelection();
        if (show) {
            selectedBackgroundView_->setFrame(bounds());
            insertSubview(selectedBackgroundView_, at++);
        } else {
            selectedBackgroundView_->removeFromSuperview();
        }
    }
}

void UICellBase::layoutSubviews() {
    updateBackgrounds();
    // The backgrounds cover the full bounds, while the content gets contentFrame, which may be
    // narrower.
    contentView_->setFrame(contentFrame());
    if (backgroundView_) backgroundView_->setFrame(bounds());
    if (selectedBackgroundView_) selectedBackgroundView_->setFrame(bounds());
}

UITableViewCell::UITableViewCell(UITableViewCellStyle style, std::string reuseIdentifier, CGRect frame)
    : UICellBase(frame, std::move(reuseIdentifier)), style_(style) {
    textLabel_ = std::make_shared<UILabel>();
    contentView()->addSubview(textLabel_);
    // The default style has no detail label, so detailTextLabel_ stays null and must be checked
    // before use.
    if (style != UITableViewCellStyle::defaultStyle) {
        detailTextLabel_ = std::make_shared<UILabel>();
        detailTextLabel_->setFont(UIFont::systemFont(style == UITableViewCellStyle::subtitle ? 12 : 17));
        detailTextLabel_->setTextColor(UIColor::white(0.5, 1));
        contentView()->addSubview(detailTextLabel_);
    }
    auto selected = std::make_shared<UIView>(bounds());
    selected->setBackgroundColor(UIColor::white(0.85, 1));
    // Only stored for now, since updateBackgrounds returns early during construction.
    setSelectedBackgroundView(selected);
    setNeedsLayout();
}

void UITableViewCell::setAccessoryType(UITableViewCellAccessoryType a) {
    accessory_ = a;
    // Both requests are needed: the content width depends on whether there is an accessory, and
    // the mark itself is drawn in draw.
    setNeedsLayout();
    setNeedsDisplay();
}

void UITableViewCell::setAccessoryView(std::shared_ptr<UIView> v) {
    if (accessoryView_) accessoryView_->removeFromSuperview();
    accessoryView_ = std::move(v);
    if (accessoryView_) addSubview(accessoryView_);
    setNeedsLayout();
}

void UITableViewCell::setSelectionStyle(UITableViewCellSelectionStyle s) {
    selectionStyle_ = s;
    updateBackgrounds();
}

CGRect UITableViewCell::contentFrame() const {
    CGRect b = bounds();
    // A cell 320 wide with no accessory and a reorder control of 44 leaves 276 for content. Each
    // subtraction stops at 0, so a very narrow cell can't get a negative width.
    if (hasAccessory()) b.size.width = std::max(0.0, b.size.width - kAccessoryWidth);
    b.size.width = std::max(0.0, b.size.width - reorderControlWidth_);
    return b;
}

void UITableViewCell::setReorderControlWidth(CGFloat width) {
    // The table calls this for its visible cells on each layout, so an unchanged width must not
    // request another one.
    if (reorderControlWidth_ == width) return;
    reorderControlWidth_ = width;
    setNeedsLayout();
}

void UITableViewCell::layoutSubviews() {
    // Must run first, because the labels are measured from the content view's new bounds.
    UICellBase::layoutSubviews();
    CGRect c = contentView()->bounds().insetBy(15, 0);
    switch (style_) {
        case UITableViewCellStyle::subtitle:
            // With content 320 by 60, the text runs from y 4 to 33 and the detail from 33 to 56,
            // both 290 wide from x 15.
            textLabel_->setFrame({c.minX(), c.minY() + 4, c.width(), c.height() * 0.55 - 4});
            detailTextLabel_->setFrame({c.minX(), c.minY() + c.height() * 0.55, c.width(), c.height() * 0.45 - 4});
            break;
        case UITableViewCellStyle::value1:
        case UITableViewCellStyle::value2:
            // The two halves meet in the middle: at content width 320, text covers 15 to 160 and
            // detail 160 to 305.
            textLabel_->setFrame({c.minX(), c.minY(), c.width() / 2, c.height()});
            detailTextLabel_->setFrame({c.midX(), c.minY(), c.width() / 2, c.height()});
            detailTextLabel_->setTextAlignment(NSTextAlignment::right);
            break;
        default: textLabel_->setFrame(c); break;
    }
    if (accessoryView_) {
        CGRect b = bounds();
        // The accessory view keeps its own size and is centred in the strip at the cell's right
        // edge, outside the content view.
        CGSize s = accessoryView_->bounds().size;
        accessoryView_->setFrame({b.maxX() - kAccessoryWidth / 2 - s.width / 2, b.midY() - s.height / 2, s.width, s.height});
    }
}

void UITableViewCell::draw(const CGRect&) {
    // An accessory view takes the place of the drawn mark whatever the type says.
    if (accessoryView_ || accessory_ == UITableViewCellAccessoryType::none) return;
    CGRect b = bounds();
    CGPoint c{b.maxX() - kAccessoryWidth / 2, b.midY()};
    UIBezierPath p;
    if (accessory_ == UITableViewCellAccessoryType::checkmark) {
        p.move({c.x - 7, c.y});
        p.addLine({c.x - 2, c.y + 5});
        p.addLine({c.x + 7, c.y - 6});
        // Uses the tint colour, or blue when there is none.
        tintColor().value_or(UIColor::blue()).setStroke();
    } else {
        // Any type other than none and checkmark gets this right-pointing chevron, 7 wide and 14
        // high.
        p.move({c.x - 3, c.y - 7});
        p.addLine({c.x + 4, c.y});
        p.addLine({c.x - 3, c.y + 7});
        UIColor::white(0.7, 1).setStroke();
    }
    p.setLineWidth(2);
    p.stroke();
}
