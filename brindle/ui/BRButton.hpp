#pragma once
// The framework's code-drawn push button: a rounded rectangle (or pill) in its normal or
// highlighted colour with a border and a centred title; one callback when a touch begins and
// another when it ends; shrunk to 0.98 while pressed. The highlight is the colour 11 % darker,
// kept unclamped (a component may go below 0) and clamped only when drawn.
#include <functional>
#include <optional>
#include <string>

#include "platform/uikit/UIColor.hpp"
#include "platform/uikit/UIFont.hpp"
#include "platform/uikit/UIView.hpp"

enum class BRButtonStyle { standard, round };

// The colour with p / 100 added to red, green and blue (each capped at 1, not floored); alpha
// kept. None when the colour has no RGBA form.
std::optional<UIColor> adjusted(const UIColor& color, double percentage);

class BRButton : public UIView {
public:
    using Callback = std::function<void(BRButton&)>;

    explicit BRButton(CGRect frame);
    explicit BRButton(const NSCoder& coder);
    BRButton(std::string title, UIColor color, CGRect frame, Callback callback);
    static bool requiresConstraintBasedLayout() { return true; }

    Callback callback = [](BRButton&) {};
    Callback releaseCallback = [](BRButton&) {};
    bool isHighlighted() const { return highlighted_; }
    const UIFont& font() const { return font_; }
    void setFont(const UIFont& f) { font_ = f; }  // shows at the next redraw
    const std::string& title() const { return title_; }
    void setTitle(std::string t) { title_ = std::move(t), setNeedsDisplay(); }
    UIColor color() const { return color_; }
    void setColor(const UIColor& c) { color_ = c, setNeedsDisplay(); }
    std::optional<UIColor> borderColor() const { return borderColor_; }
    void setBorderColor(std::optional<UIColor> c) { borderColor_ = c, setNeedsDisplay(); }
    UIColor highlightedColor() const { return highlightedColor_; }
    void setHighlightedColor(const UIColor& c) { highlightedColor_ = c, setNeedsDisplay(); }
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double w) { borderWidth_ = w, setNeedsDisplay(); }
    std::optional<UIColor> textColor() const { return textColor_; }
    void setTextColor(std::optional<UIColor> c) { textColor_ = c, setNeedsDisplay(); }
    BRButtonStyle style() const { return style_; }
    void setStyle(BRButtonStyle s) { style_ = s, setNeedsDisplay(); }

    void prepareForInterfaceBuilder() { setClipsToBounds(true); }
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void draw(const CGRect& rect) override;
    void drawButton(const CGRect& rect);

private:
    void setDefaults();
    bool highlighted_ = false;
    UIFont font_ = UIFont::boldSystemFont(24);
    std::string title_;
    UIColor color_;
    std::optional<UIColor> borderColor_;
    UIColor highlightedColor_;
    double borderWidth_ = 3;
    std::optional<UIColor> textColor_;
    BRButtonStyle style_ = BRButtonStyle::standard;
};

// A second view class of the module's surface, with no behaviour of its own.
class BRDualButton : public UIView {
public:
    using UIView::UIView;
};
