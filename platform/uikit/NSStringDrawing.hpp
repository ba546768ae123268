#pragma once
// Drawing and measuring text with attributes (font, colour, paragraph alignment), laid out by
// Pango and word-wrapped to the box's width; layouts are cached (see TextLayout.hpp).
// Decided here: absent attributes are the system font of 12 points, black, left alignment;
// `draw(in:)` lays the text out in the rectangle's width from its top and does not cut what
// overflows its height (callers clip); `boundingRect` with `.usesLineFragmentOrigin` gives
// (0, 0, widest line, total height) with lines wrapped to the given width, without it the text
// is measured as one line. Drawing without a current context does nothing.
#include <optional>
#include <string>

#include "platform/uikit/UIColor.hpp"
#include "platform/uikit/UIFont.hpp"

enum class NSTextAlignment { left = 0, center = 1, right = 2, justified = 3, natural = 4 };
enum class NSLineBreakMode { byWordWrapping = 0, byCharWrapping, byClipping, byTruncatingHead, byTruncatingTail, byTruncatingMiddle };

struct NSParagraphStyle {
    NSTextAlignment alignment = NSTextAlignment::natural;
    NSLineBreakMode lineBreakMode = NSLineBreakMode::byWordWrapping;
};
using NSMutableParagraphStyle = NSParagraphStyle;

struct NSStringAttributes {
    std::optional<UIFont> font;
    std::optional<UIColor> foregroundColor;
    std::optional<NSParagraphStyle> paragraphStyle;
};

enum class NSStringDrawingOptions : unsigned { none = 0, usesLineFragmentOrigin = 1, usesFontLeading = 2, truncatesLastVisibleLine = 32 };

class NSString {
public:
    NSString(std::string text) : text_(std::move(text)) {}
    NSString(const char* text) : text_(text) {}
    const std::string& string() const { return text_; }

    void draw(const CGRect& rect, const NSStringAttributes& attributes = {}) const;
    void draw(CGPoint at, const NSStringAttributes& attributes = {}) const;
    CGRect boundingRect(CGSize size, NSStringDrawingOptions options, const NSStringAttributes& attributes = {}) const;
    CGSize size(const NSStringAttributes& attributes = {}) const;

private:
    std::string text_;
};
