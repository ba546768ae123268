/*
 * Draws the button with a Bézier path and string drawing, and turns touches into callbacks and a
 * pressed look. A touch changes the transform and the highlighted flag and asks for a redraw;
 * drawButton() then picks its colours from the stored state and the stylist's current theme.
 */
#include "brindle/ui/BRButton.hpp"

#include <algorithm>

#include "brindle/ui/BRStylist.hpp"
#include "platform/coregraphics/UIGraphics.hpp"
#include "platform/uikit/NSStringDrawing.hpp"
#include "platform/uikit/UIBezierPath.hpp"

// With p = -11, a red of 0.5 becomes 0.39 and a red of 0.05 becomes -0.06.
std::optional<UIColor> adjusted(const UIColor& color, double p) {
    CGFloat r, g, b, a;
    if (!color.getRed(&r, &g, &b, &a)) return std::nullopt;
    return UIColor(std::min(r + p / 100, 1.0), std::min(g + p / 100, 1.0), std::min(b + p / 100, 1.0), a);
}

void BRButton::setDefaults() {
    color_ = BRStylist::sharedInstance().nextColor();
    if (auto h = adjusted(color_, -11))
        highlightedColor_ = *h;
    else
        highlightedColor_ = BRStylist::sharedInstance().nextColor();
}

BRButton::BRButton(CGRect frame) : UIView(frame) {
    setDefaults();
    setBackgroundColor(UIColor::clear());
    setContentMode(UIViewContentMode::redraw);
}

BRButton::BRButton(const NSCoder& coder) : UIView(coder) {
    setDefaults();
    setClipsToBounds(true);
    setBackgroundColor(UIColor::clear());
    setContentMode(UIViewContentMode::redraw);
}

BRButton::BRButton(std::string title, UIColor color, CGRect frame, Callback cb) : BRButton(frame) {
    title_ = std::move(title);
    color_ = color;
    // A colour without an RGBA form keeps the same fill while pressed.
    highlightedColor_ = adjusted(color, -11).value_or(color);
    callback = std::move(cb);
    setClipsToBounds(true);
    setNeedsDisplay();
}

void BRButton::touchesBegan(const UITouchSet&, UIEvent*) {
    // Keeps the button alive to the end of the method, even if the callback drops the last other
    // reference to it.
    auto self = shared_from_this();
    // Runs before the flag is set, so the callback still reads isHighlighted() as false; the
    // release callback likewise still reads true.
    callback(*this);
    setTransform(CGAffineTransform::scale(0.98, 0.98));
    highlighted_ = true;
    setNeedsDisplay();
}

void BRButton::touchesEnded(const UITouchSet&, UIEvent*) {
    auto self = shared_from_this();
    releaseCallback(*this);
    setTransform(CGAffineTransform::identity());
    highlighted_ = false;
    setNeedsDisplay();
}

void BRButton::draw(const CGRect& rect) { drawButton(rect); }

void BRButton::drawButton(const CGRect& R) {
    CGContext* ctx = UIGraphicsGetCurrentContext();
    if (!ctx) return;
    const double b = borderWidth_;
    const double radius = style_ == BRButtonStyle::standard ? 3.0 : R.height() * 0.5;
    // A stroke is centred on its path, so the path is inset by half the border to keep the line
    // inside R: a width of 3 moves each edge in by 1.5.
    UIBezierPath path = UIBezierPath::roundedRect(
        CGRect{R.origin.x + b / 2, R.origin.y + b / 2, R.size.width - b, R.size.height - b}, UIRectCorner::allCorners,
        CGSize{radius, radius});
    (highlighted_ ? highlightedColor_ : color_).setFill();
    path.fill();
    const bool midnight = BRStylist::sharedInstance().theme() == BRTheme::midnight;
    const UIColor fallback = midnight ? UIColor::white() : UIColor::white(0.3, 1.0);
    path.setLineWidth(b);
    borderColor_.value_or(fallback).setStroke();
    path.stroke();

    NSParagraphStyle centred;
    centred.alignment = NSTextAlignment::center;
    NSStringAttributes a{font_, textColor_.value_or(fallback), centred};
    CGRect T = R.insetBy(10, 0);
    NSString text(title_);
    // Measured at the title's width with practically unlimited height, then centred: text 30 high
    // in a button 40 high starts 5 below the top.
    double th = text.boundingRect({T.width(), 1e7}, NSStringDrawingOptions::usesLineFragmentOrigin, a).height();
    ctx->saveGState();
    ctx->clip(T);
    text.draw(CGRect{T.minX(), T.minY() + (T.height() - th) * 0.5, T.width(), th}, a);
    ctx->restoreGState();
}
