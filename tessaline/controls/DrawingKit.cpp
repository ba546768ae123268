/*
 * Maps a fixed-size canvas into a control's frame and paints shapes, shadows, gradients and text
 * on it. A KitCanvas is opened first and its shadowScale is handed to the shadow helpers as k,
 * because shadows do not follow the context's transform. Helpers that change the clip, shadow or
 * transform for their own drawing save and restore the state around it.
 */
#include "tessaline/controls/DrawingKit.hpp"

#include <algorithm>
#include <cmath>

#include "platform/coregraphics/CGGradient.hpp"
#include "platform/coregraphics/UIGraphics.hpp"
#include "platform/uikit/NSStringDrawing.hpp"

std::optional<ResizingBehavior> ResizingBehavior::fromRaw(int raw) {
    if (raw < 0 || raw > 3) return std::nullopt;
    return ResizingBehavior(Case(raw));
}

CGRect ResizingBehavior::apply(const CGRect& rect, const CGRect& target) const {
    // A zero target leaves the canvas at its own size and place instead of shrinking it to
    // nothing.
    if (rect == target || target == CGRect::zero()) return rect;
    CGFloat sx = std::fabs(target.width() / rect.width());
    CGFloat sy = std::fabs(target.height() / rect.height());
    switch (case_) {
    case fitInFrame: sx = sy = std::min(sx, sy); break;
    case fillFrame: sx = sy = std::max(sx, sy); break;
    case stretchToFrame: break;
    case centerInFrame: sx = sy = 1; break;
    }
    CGRect r = rect.standardized();
    r.size.width *= sx;
    r.size.height *= sy;
    // Centring uses the scaled size, so a canvas larger than the target overhangs equally on both
    // sides: 60 by 31 filling 120 by 31 doubles to 120 by 62 and starts at y = (31 - 62) * 0.5 =
    // -15.5.
    r.origin.x = target.minX() + (target.width() - r.width()) * 0.5;
    r.origin.y = target.minY() + (target.height() - r.height()) * 0.5;
    return r;
}

KitCanvas::KitCanvas(const CGRect& frame, ResizingBehavior resizing, CGSize canvas)
    : context(UIGraphicsGetCurrentContext()) {
    if (!context) return;
    context->saveGState();
    const CGRect resized = resizing.apply({0, 0, canvas.width, canvas.height}, frame);
    // Moving before scaling keeps the offset in frame units; the other order would multiply it by
    // the scale factors.
    context->translateBy(resized.minX(), resized.minY());
    const CGFloat fx = resized.width() / canvas.width, fy = resized.height() / canvas.height;
    context->scaleBy(fx, fy);
    shadowScale = std::min(fx, fy);
}

KitCanvas::~KitCanvas() {
    if (context) context->restoreGState();
}

void setKitShadow(CGContext& c, const KitShadow& s, CGFloat k) {
    c.setShadow({s.offset.width * k, s.offset.height * k}, s.blur * k, s.color.cgColor());
}

void clearShadow(CGContext& c) { c.setShadow({0, 0}, 0, std::nullopt); }

void fillWithShadow(CGContext& c, const UIBezierPath& path, const UIColor& color, const KitShadow& s, CGFloat k) {
    c.saveGState();
    setKitShadow(c, s, k);
    color.setFill();
    path.fill();
    c.restoreGState();
}

// Paints the part of the shape that its own offset, blurred shadow does not cover. The inner layer
// is composited with source-out, so the shape survives only where the shadow beneath it is absent.
// Shadow and fill are opaque to make that cut complete, and the colour's real alpha is applied
// once, by the outer layer. The shadow is cleared first so that the outer layer casts none.
void innerShadow(CGContext& c, const UIBezierPath& path, const KitShadow& s, CGFloat k) {
    c.saveGState();
    c.clip(path.bounds());
    clearShadow(c);
    c.setAlpha(s.color.alpha());
    c.beginTransparencyLayer();
    const UIColor opaque = s.color.withAlphaComponent(1);
    setKitShadow(c, {opaque, s.offset, s.blur}, k);
    c.setBlendMode(CGBlendMode::sourceOut);
    c.beginTransparencyLayer();
    opaque.setFill();
    path.fill();
    c.endTransparencyLayer();
    c.endTransparencyLayer();
    c.restoreGState();
}

void gradientFill(CGContext& c, const UIBezierPath& path, const std::vector<UIColor>& colors,
                  const std::vector<CGFloat>& locations, CGPoint start, CGPoint end) {
    std::vector<CGGradient::Stop> stops;
    // Stops are paired by index, and whatever the longer list has left over is ignored.
    for (std::size_t i = 0; i < colors.size() && i < locations.size(); ++i)
        stops.push_back({colors[i].cgColor(), locations[i]});
    const CGGradient gradient(std::move(stops));
    c.saveGState();
    path.addClip();
    c.drawLinearGradient(gradient, start, end, CGGradientDrawingOptions::none);
    c.restoreGState();
}

UIFont kitFont(const std::string& name, CGFloat size) {
    if (auto f = UIFont::named(name, size)) return *f;
    return UIFont::systemFont(size);
}

void drawCentredText(CGContext& c, const std::string& text, const CGRect& box, const std::string& fontName,
                     CGFloat size, const UIColor& color) {
    NSParagraphStyle style;
    style.alignment = NSTextAlignment::center;
    const NSStringAttributes attributes{kitFont(fontName, size), color, style};
    const NSString s(text);
    const CGFloat h = s.boundingRect({box.width(), 1e7}, NSStringDrawingOptions::usesLineFragmentOrigin, attributes).height();
    c.saveGState();
    c.clip(box);
    // Text 16 high in a box 30 high starts 7 below the top. Text taller than the box gets a
    // negative offset, and the clip trims it equally above and below.
    s.draw(CGRect{box.minX(), box.minY() + (box.height() - h) * 0.5, box.width(), h}, attributes);
    c.restoreGState();
}

UIColor mixed(const UIColor& self, const UIColor& other, CGFloat f) {
    CGFloat r1 = 1, g1 = 1, b1 = 1, a1 = 1, r2 = 1, g2 = 1, b2 = 1, a2 = 1;
    self.getRed(&r1, &g1, &b1, &a1);
    other.getRed(&r2, &g2, &b2, &a2);
    // The fraction is not clamped, so values outside 0 to 1 extrapolate beyond the two colours.
    return {r1 * (1 - f) + r2 * f, g1 * (1 - f) + g2 * f, b1 * (1 - f) + b2 * f, a1 * (1 - f) + a2 * f};
}

void fillAndOutline(const UIBezierPath& path, const UIColor& fill, const UIColor& outline, CGFloat lineWidth) {
    fill.setFill();
    path.fill();
    // The width is set on a copy, which leaves the caller's path as it was.
    UIBezierPath stroked = path;
    stroked.setLineWidth(lineWidth);
    outline.setStroke();
    stroked.stroke();
}

void fillArrow(CGContext& c, CGPoint at, CGFloat angle, CGFloat h, const UIColor& color) {
    c.saveGState();
    // Moving first makes the arrow turn about its own point and not about the canvas origin.
    c.translateBy(at.x, at.y);
    if (angle != 0) c.rotate(angle);
    UIBezierPath arrow;
    arrow.move({3.5, -h});
    arrow.addLine({-3.5, 0});
    arrow.addLine({3.5, h});
    arrow.close();
    color.setFill();
    arrow.fill();
    c.restoreGState();
}
