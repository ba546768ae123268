/*
 * Builds common shapes as CGPath values and paints them into whichever graphics context is current
 * at the moment of the call. A paint call replaces the context's current path with this one, then
 * fills, strokes or clips. The overloads taking a blend mode put it and the alpha on a saved
 * graphics state and call the plain version inside it, so the caller's settings come back
 * afterwards.
 */
#include "platform/uikit/UIBezierPath.hpp"

#include <algorithm>

#include "platform/coregraphics/UIGraphics.hpp"

UIBezierPath::UIBezierPath(const CGRect& rect) { path_.addRect(rect); }

UIBezierPath UIBezierPath::ovalIn(const CGRect& rect) { return UIBezierPath(CGPath::ellipse(rect)); }

namespace {
// Radii beyond half the shorter side would bend the corners into ellipses: a pill stays round.
CGFloat clampRadius(const CGRect& rect, CGFloat r) { return std::clamp(r, 0.0, std::min(rect.width(), rect.height()) / 2); }
}  // namespace

UIBezierPath UIBezierPath::roundedRect(const CGRect& rect, CGFloat cornerRadius) {
    // A 100 × 20 rect with a radius of 50 gets min(100, 20) / 2 = 10; a negative radius becomes 0.
    CGFloat r = clampRadius(rect, cornerRadius);
    return UIBezierPath(CGPath::roundedRect(rect, r, r));
}

UIBezierPath UIBezierPath::roundedRect(const CGRect& rect, UIRectCorner corners, CGSize radii) {
    // Width and height are clamped apart: in a 100 × 20 rect, radii of 50 × 4 become 10 × 4.
    CGSize clamped(clampRadius(rect, radii.width), clampRadius(rect, radii.height));
    auto pick = [&](UIRectCorner c) { return hasCorner(corners, c) ? clamped : CGSize(); };
    // The order runs clockwise from the top left, which is not the order of the enum's bits: there
    // bottomLeft comes before bottomRight.
    const CGSize r[4] = {pick(UIRectCorner::topLeft), pick(UIRectCorner::topRight), pick(UIRectCorner::bottomRight),
                         pick(UIRectCorner::bottomLeft)};
    CGPath p;
    p.addRoundedRect(rect, r);
    return UIBezierPath(std::move(p));
}

UIBezierPath UIBezierPath::arc(CGPoint center, CGFloat radius, CGFloat startAngle, CGFloat endAngle, bool clockwise) {
    UIBezierPath p;
    // Goes through the member addArc, so the change of direction is made in one place.
    p.addArc(center, radius, startAngle, endAngle, clockwise);
    return p;
}

void UIBezierPath::addArc(CGPoint center, CGFloat radius, CGFloat startAngle, CGFloat endAngle, bool clockwise) {
    // Clockwise on screen is the path's counter-clockwise (its y-up sense).
    path_.addArc(center, radius, startAngle, endAngle, !clockwise);
}

CGRect UIBezierPath::bounds() const { return path_.isEmpty() ? CGRect::zero() : path_.boundingBox(); }

bool UIBezierPath::contains(CGPoint p) const {
    return path_.contains(p, evenOdd_ ? CGPathFillRule::evenOdd : CGPathFillRule::winding);
}

void UIBezierPath::fill() const {
    auto* ctx = UIGraphicsGetCurrentContext();
    if (!ctx) return;
    // Drops any path the context still holds, which would otherwise be filled along with this one.
    ctx->beginPath();
    ctx->addPath(path_);
    ctx->fillPath(evenOdd_ ? CGPathFillRule::evenOdd : CGPathFillRule::winding);
}

void UIBezierPath::fill(CGBlendMode mode, CGFloat alpha) const {
    auto* ctx = UIGraphicsGetCurrentContext();
    if (!ctx) return;
    ctx->saveGState();
    ctx->setBlendMode(mode);
    ctx->setAlpha(alpha);
    // fill() looks up the same context again and so paints with the mode and alpha just set.
    fill();
    ctx->restoreGState();
}

void UIBezierPath::stroke() const {
    auto* ctx = UIGraphicsGetCurrentContext();
    if (!ctx) return;
    // Line width, cap, join and miter limit are context state; without the save they would leak
    // into the caller's next stroke.
    ctx->saveGState();
    ctx->setLineWidth(lineWidth_);
    ctx->setLineCap(lineCap_);
    ctx->setLineJoin(lineJoin_);
    ctx->setMiterLimit(miterLimit_);
    ctx->beginPath();
    ctx->addPath(path_);
    ctx->strokePath();
    ctx->restoreGState();
}

void UIBezierPath::stroke(CGBlendMode mode, CGFloat alpha) const {
    auto* ctx = UIGraphicsGetCurrentContext();
    if (!ctx) return;
    ctx->saveGState();
    ctx->setBlendMode(mode);
    ctx->setAlpha(alpha);
    // stroke() saves a second level of its own: its restore drops the line attributes, the one
    // below drops the mode and alpha.
    stroke();
    ctx->restoreGState();
}

void UIBezierPath::addClip() const {
    auto* ctx = UIGraphicsGetCurrentContext();
    if (!ctx) return;
    // There is no save and restore here, since a restore would undo the clip at once. A caller
    // that wants the clip lifted brackets the call with saveGState and restoreGState.
    ctx->beginPath();
    ctx->addPath(path_);
    ctx->clip(evenOdd_ ? CGPathFillRule::evenOdd : CGPathFillRule::winding);
}
