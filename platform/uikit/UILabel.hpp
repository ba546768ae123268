#pragma once
// A view that draws a text in one font and colour.
// Decided here: the text is centred vertically in the bounds; with `numberOfLines` 1 it is one
// line, never wrapped: a line wider than the bounds ends in "…" where it still fits (with
// `lineBreakMode` byClipping it is cut at the bounds instead), otherwise it wraps to the width and shows at most that
// many lines (0: as many as fit). With `adjustsFontSizeToFitWidth` a line wider than the bounds is
// drawn in a smaller font, down to `minimumScaleFactor` of the font's size (0: any size). Each look
// setter redraws.
#include <string>

#include "platform/uikit/NSStringDrawing.hpp"
#include "platform/uikit/UIView.hpp"

class UILabel : public UIView {
public:
    explicit UILabel(CGRect frame = {});
    explicit UILabel(const NSCoder& coder);

    const std::string& text() const { return text_; }
    void setText(std::string t);
    const UIFont& font() const { return font_; }
    void setFont(const UIFont& f);
    UIColor textColor() const { return textColor_; }
    void setTextColor(const UIColor& c);
    NSTextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(NSTextAlignment a);
    int numberOfLines() const { return lines_; }
    void setNumberOfLines(int n);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e);
    bool adjustsFontSizeToFitWidth() const { return adjusts_; }
    void setAdjustsFontSizeToFitWidth(bool a) {
        adjusts_ = a;
        setNeedsDisplay();
    }
    NSLineBreakMode lineBreakMode() const { return lineBreak_; }
    void setLineBreakMode(NSLineBreakMode m) {
        lineBreak_ = m;
        setNeedsDisplay();
    }
    CGFloat minimumScaleFactor() const { return minimumScale_; }
    void setMinimumScaleFactor(CGFloat f) {
        minimumScale_ = f;
        setNeedsDisplay();
    }
    // The font the text is drawn in: the font, or a smaller one that fits the width.
    UIFont fittedFont() const;

    CGSize intrinsicContentSize() const override;
    CGSize sizeThatFits(CGSize size) const override;
    void draw(const CGRect& rect) override;
    NSStringAttributes attributes() const;

private:
    CGRect textRect() const;
    std::string text_;
    UIFont font_;
    UIColor textColor_ = UIColor::black();
    NSTextAlignment alignment_ = NSTextAlignment::natural;
    int lines_ = 1;
    bool enabled_ = true;
    bool adjusts_ = false;
    CGFloat minimumScale_ = 0;
    NSLineBreakMode lineBreak_ = NSLineBreakMode::byTruncatingTail;
};
