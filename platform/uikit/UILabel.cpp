/*
 * Measures and draws a label's text through NSString, with attributes() feeding both, so measured
 * and drawn text share font and style. The setters store a value and ask for a redraw; those that
 * can change the measured size also invalidate the intrinsic size. draw() has two paths chosen by
 * lines_: a single line is shrunk, then truncated, then placed by hand, while any other count
 * wraps inside textRect(), whose height comes from sizeThatFits().
 */
#include "platform/uikit/UILabel.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "platform/coregraphics/UIGraphics.hpp"

UILabel::UILabel(CGRect frame) : UIView(frame), font_(UIFont::systemFont(17)) {
    setUserInteractionEnabled(false);
    setContentMode(UIViewContentMode::redraw);
}

UILabel::UILabel(const NSCoder& coder) : UIView(coder), font_(UIFont::systemFont(17)) {
    setUserInteractionEnabled(false);
    if (auto t = coder.decode<std::string>("text")) text_ = *t;
}

void UILabel::setText(std::string t) {
    // Setting the same text again costs neither a layout nor a redraw.
    if (t == text_) return;
    text_ = std::move(t);
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}
void UILabel::setFont(const UIFont& f) {
    font_ = f;
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}
void UILabel::setTextColor(const UIColor& c) {
    textColor_ = c;
    setNeedsDisplay();
}
void UILabel::setTextAlignment(NSTextAlignment a) {
    alignment_ = a;
    setNeedsDisplay();
}
void UILabel::setNumberOfLines(int n) {
    lines_ = n;
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}
void UILabel::setEnabled(bool e) {
    enabled_ = e;
    setNeedsDisplay();
}

NSStringAttributes UILabel::attributes() const {
    NSParagraphStyle p;
    p.alignment = alignment_;
    // Disabling halves the colour's own alpha instead of setting a fixed one: 0.8 becomes 0.4.
    UIColor c = enabled_ ? textColor_ : textColor_.withAlphaComponent(textColor_.alpha() * 0.5);
    return {font_, c, p};
}

CGSize UILabel::sizeThatFits(CGSize size) const {
    NSString s(text_);
    if (lines_ == 1) {
        // The given size is ignored here and 1e6 stands for no limit, so the result may be wider
        // than the caller's width.
        CGRect r = s.boundingRect({1e6, 1e6}, NSStringDrawingOptions::none, attributes());
        return {std::ceil(r.width()), std::ceil(r.height())};
    }
    // A width of zero or less means unlimited, so nothing wraps for lack of room.
    CGFloat w = size.width > 0 ? size.width : 1e6;
    CGRect r = s.boundingRect({w, 1e6}, NSStringDrawingOptions::usesLineFragmentOrigin, attributes());
    CGFloat h = r.height();
    // With a line height of 20 and two lines allowed, a text 100 high is reported as 40.
    if (lines_ > 0) h = std::min(h, font_.lineHeight() * lines_);
    return {std::ceil(r.width()), std::ceil(h)};
}

CGSize UILabel::intrinsicContentSize() const {
    if (text_.empty()) return {0, 0};
    // A wrapping label measures at its present width; before it has one, the width is 0 and
    // sizeThatFits() takes that as unlimited.
    return sizeThatFits({lines_ == 1 ? 0 : bounds().width(), 0});
}

UIFont UILabel::fittedFont() const {
    if (!adjusts_ || lines_ != 1 || text_.empty()) return font_;
    const CGFloat width = NSString(text_).size(attributes()).width, room = bounds().width();
    if (width <= room || width <= 0) return font_;
    const CGFloat factor = std::max(room / width, minimumScale_);
    // Rounded down to a quarter point, since rounding up could overflow the room again: 17 points
    // with 140 of 200 available gives 11.9, then 11.75.
    return font_.withSize(std::floor(font_.pointSize() * factor * 4) / 4);
}

CGRect UILabel::textRect() const {
    CGRect b = bounds();
    CGSize fit = sizeThatFits({b.width(), 0});
    // Text taller than the bounds starts at their top; text 40 high in bounds of 100 starts 30
    // below it.
    CGFloat h = std::min(fit.height, b.height());
    return {b.minX(), b.minY() + (b.height() - h) / 2, b.width(), h};
}

namespace {
// The longest start of `text` (whole characters, trailing spaces dropped) that fits `width` with
// "…" after it; "…" alone when none does.
std::string truncatedToWidth(const std::string& text, CGFloat width, const NSStringAttributes& a) {
    std::vector<std::size_t> ends;  // byte offsets after each character
    // A byte of the form 10xxxxxx continues a UTF-8 character, so an offset counts only when the
    // next byte starts a new one. The three bytes of "aé" give the ends 1 and 3.
    for (std::size_t i = 1; i <= text.size(); ++i)
        if (i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ends.push_back(i);
    const auto shortened = [&](std::size_t n) {
        std::string head = text.substr(0, n);
        while (!head.empty() && head.back() == ' ') head.pop_back();
        return head + "\u2026";
    };
    std::size_t lo = 0, hi = ends.size();  // ends[lo - 1] fits (none when 0); ends[hi] does not
    while (lo < hi) {
        // Rounded up so that lo = mid always advances; rounded down, lo = 0 and hi = 1 would
        // repeat forever.
        const std::size_t mid = (lo + hi + 1) / 2;
        if (NSString(shortened(ends[mid - 1])).size(a).width <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    return shortened(lo == 0 ? 0 : ends[lo - 1]);
}
}  // namespace

void UILabel::draw(const CGRect&) {
    if (text_.empty()) return;
    CGContext* ctx = UIGraphicsGetCurrentContext();
    if (!ctx) return;
    ctx->saveGState();
    ctx->clip(bounds());
    NSStringAttributes a = attributes();
    if (lines_ == 1) {
        // One line, placed by the alignment within the bounds and never wrapped.
        a.font = fittedFont();
        // The alignment is dropped from the style because x below already applies it.
        a.paragraphStyle = NSParagraphStyle{};
        const CGRect b = bounds();
        NSString s(text_);
        CGSize size = s.size(a);
        // Still too wide after fittedFont() when shrinking is off or stopped at the minimum scale.
        if (size.width > b.width() && lineBreak_ != NSLineBreakMode::byClipping) {
            s = NSString(truncatedToWidth(text_, b.width(), a));
            size = s.size(a);
        }
        CGFloat x = b.minX();
        if (alignment_ == NSTextAlignment::center) x = b.midX() - size.width / 2;
        else if (alignment_ == NSTextAlignment::right) x = b.maxX() - size.width;
        s.draw(CGPoint{x, b.midY() - size.height / 2}, a);
    } else {
        NSString(text_).draw(textRect(), a);
    }
    ctx->restoreGState();
}
