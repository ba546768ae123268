/*
 * Keeps titles, colours and images in maps keyed by the raw state bits and paints them itself.
 * Both measuring and drawing resolve the current state through the same lookup, so they agree on
 * what is shown. The title label is not added as a subview here: it supplies the font and the
 * shrink-to-fit settings, while draw() paints the text. Setters ask for a redraw, and those that
 * can change the size also invalidate the intrinsic size.
 */
#include "platform/uikit/UIButton.hpp"

#include <cmath>

#include "platform/coregraphics/UIGraphics.hpp"

UIButton::UIButton(CGRect frame, UIButtonType type) : UIControl(frame), type_(type) {
    titleLabel_ = std::make_shared<UILabel>();
    titleLabel_->setFont(UIFont::systemFont(15));
    titleLabel_->setTextAlignment(NSTextAlignment::center);
    // The image and title are centred in the bounds, so a change of size has to draw them anew
    // instead of stretching the old picture.
    setContentMode(UIViewContentMode::redraw);
}

UIButton::UIButton(const NSCoder& coder) : UIControl(coder), type_(UIButtonType::custom) {
    titleLabel_ = std::make_shared<UILabel>();
    titleLabel_->setFont(UIFont::systemFont(15));
    titleLabel_->setTextAlignment(NSTextAlignment::center);
    // Key 0 is the entry lookup() falls back to last, so this title serves states without their
    // own.
    if (auto t = coder.decode<std::string>("title")) titles_[0] = *t;
}

// Tries the exact combination, then highlighted, selected and disabled alone, in that order, then
// key 0. With entries for selected and 0, highlighted plus selected gives the selected one.
template <class T>
std::optional<T> UIButton::lookup(const std::map<unsigned, T>& m, UIControlState s) {
    auto it = m.find(unsigned(s));
    if (it != m.end()) return it->second;
    // Highlighted and selected at once fall back to each alone, then to normal.
    for (unsigned bit : {unsigned(UIControlState::highlighted), unsigned(UIControlState::selected),
                         unsigned(UIControlState::disabled)})
        if (unsigned(s) & bit) {
            auto one = m.find(bit);
            if (one != m.end()) return one->second;
        }
    it = m.find(0);
    if (it != m.end()) return it->second;
    return std::nullopt;
}

void UIButton::setTitle(std::optional<std::string> t, UIControlState s) {
    // No value removes the entry, so the state falls back again. An empty string stays an entry
    // and hides the normal title.
    if (t)
        titles_[unsigned(s)] = *t;
    else
        titles_.erase(unsigned(s));
    if (auto cur = currentTitle()) titleLabel_->setText(*cur);
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

std::optional<std::string> UIButton::title(UIControlState s) const { return lookup(titles_, s); }

void UIButton::setTitleColor(std::optional<UIColor> c, UIControlState s) {
    if (c)
        colors_[unsigned(s)] = *c;
    else
        colors_.erase(unsigned(s));
    setNeedsDisplay();
}

std::optional<UIColor> UIButton::titleColor(UIControlState s) const {
    if (auto c = lookup(colors_, s)) return c;
    if (type_ == UIButtonType::custom) return UIColor::white();
    return tintColor();
}

void UIButton::setImage(std::shared_ptr<UIImage> image, UIControlState s) {
    if (image)
        images_[unsigned(s)] = std::move(image);
    else
        images_.erase(unsigned(s));
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

std::shared_ptr<UIImage> UIButton::image(UIControlState s) const { return lookup(images_, s).value_or(nullptr); }

void UIButton::setHighlighted(bool h) {
    UIControl::setHighlighted(h);
    // The state picks the title, colour and image, and may dim them, so the content has to be
    // drawn again.
    setNeedsDisplay();
}

CGSize UIButton::intrinsicContentSize() const {
    CGSize size;
    if (auto img = image(state())) size = img->size();
    if (auto t = currentTitle(); t && !t->empty()) {
        NSStringAttributes a{titleLabel_->font(), std::nullopt, std::nullopt};
        // The box is so large that its width does not make the title wrap.
        CGRect r = NSString(*t).boundingRect({1e6, 1e6}, NSStringDrawingOptions::none, a);
        size.width += std::ceil(r.width());
        size.height = std::max(size.height, std::ceil(r.height()));
    }
    // The 12 points are 6 on either side of the centred content. A 20 × 20 image with a title
    // measured at 40.3 × 17.2 gives 20 + 41 + 12 = 73 by 20 + 12 = 32.
    return {size.width + 12, size.height + 12};
}

void UIButton::draw(const CGRect&) {
    CGContext* ctx = UIGraphicsGetCurrentContext();
    if (!ctx) return;
    CGRect b = bounds();
    auto img = image(state());
    auto t = currentTitle();
    CGSize imgSize = img ? img->size() : CGSize{};
    NSParagraphStyle p;
    p.alignment = NSTextAlignment::center;
    NSStringAttributes a{titleLabel_->font(), titleColor(state()), p};
    CGSize textSize;
    if (t && !t->empty()) {
        // A title is one line: a word broken over two lines reads as two words.
        a.paragraphStyle = NSParagraphStyle{};
        textSize = NSString(*t).size(a);
        const CGFloat room = b.width() - imgSize.width;
        if (titleLabel_->adjustsFontSizeToFitWidth() && textSize.width > room && textSize.width > 0) {
            // With room for 80 and a title 110 wide, 15 points scale to 10.91 and are floored to a
            // quarter point, 10.75; rounding up could overflow the room. The minimum scale factor
            // wins over fitting.
            const CGFloat factor = std::max(room / textSize.width, titleLabel_->minimumScaleFactor());
            a.font = titleLabel_->font().withSize(std::floor(titleLabel_->font().pointSize() * factor * 4) / 4);
            // Measured again because the centring below uses the width of the shrunken title.
            textSize = NSString(*t).size(a);
        }
    }
    ctx->saveGState();
    // A title still too wide at its smallest scale is cut at the button's edge.
    ctx->clip(b);
    if (isHighlighted() && type_ != UIButtonType::custom) ctx->setAlpha(0.5);
    // This sets the alpha and does not multiply it: a system button both highlighted and disabled
    // is drawn at 0.5, not 0.25.
    if (!isEnabled()) ctx->setAlpha(0.5);
    CGFloat total = imgSize.width + textSize.width;
    // In a button 100 wide, an image of 20 and a title of 40 start at 50 - 30 = 20, with the title
    // at 40.
    CGFloat x = b.midX() - total / 2;
    if (img) img->draw(CGRect{x, b.midY() - imgSize.height / 2, imgSize.width, imgSize.height});
    // The width stays 0 without a title, so this test also guards the dereference of t.
    if (textSize.width > 0)
        NSString(*t).draw(CGPoint{x + imgSize.width, b.midY() - textSize.height / 2}, a);
    ctx->restoreGState();
}
