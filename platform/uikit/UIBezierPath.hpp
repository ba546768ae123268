#pragma once
// A path with its own line attributes, filled and stroked into the current graphics context.
// Decided here: paths are values; ovals and rounded rectangles run clockwise on screen and start
// at the top left (ovals at the right); corner radii are clamped to half the shorter side, so
// a pill's ends stay round;
// `arc(clockwise:)` means clockwise on screen (the angle grows); `bounds` holds the control
// points. Fill, stroke and clip do nothing without a current context.
#include "platform/coregraphics/CGContext.hpp"

enum class UIRectCorner : unsigned {
    topLeft = 1, topRight = 2, bottomLeft = 4, bottomRight = 8, allCorners = 15
};
inline constexpr UIRectCorner operator|(UIRectCorner a, UIRectCorner b) { return UIRectCorner(unsigned(a) | unsigned(b)); }
inline constexpr bool hasCorner(UIRectCorner set, UIRectCorner c) { return (unsigned(set) & unsigned(c)) != 0; }

class UIBezierPath {
public:
    UIBezierPath() = default;
    explicit UIBezierPath(const CGRect& rect);
    explicit UIBezierPath(CGPath path) : path_(std::move(path)) {}
    static UIBezierPath ovalIn(const CGRect& rect);
    static UIBezierPath roundedRect(const CGRect& rect, CGFloat cornerRadius);
    static UIBezierPath roundedRect(const CGRect& rect, UIRectCorner corners, CGSize cornerRadii);
    static UIBezierPath arc(CGPoint center, CGFloat radius, CGFloat startAngle, CGFloat endAngle, bool clockwise);

    void move(CGPoint to) { path_.move(to); }
    void addLine(CGPoint to) { path_.addLine(to); }
    void addQuadCurve(CGPoint to, CGPoint controlPoint) { path_.addQuadCurve(to, controlPoint); }
    void addCurve(CGPoint to, CGPoint controlPoint1, CGPoint controlPoint2) { path_.addCurve(to, controlPoint1, controlPoint2); }
    void addArc(CGPoint center, CGFloat radius, CGFloat startAngle, CGFloat endAngle, bool clockwise);
    void close() { path_.closeSubpath(); }
    void append(const UIBezierPath& other) { path_.addPath(other.path_); }
    void apply(const CGAffineTransform& t) { path_.apply(t); }
    void removeAllPoints() { path_ = CGPath(); }

    const CGPath& cgPath() const { return path_; }
    bool isEmpty() const { return path_.isEmpty(); }
    CGPoint currentPoint() const { return path_.currentPoint(); }
    CGRect bounds() const;
    bool contains(CGPoint p) const;

    CGFloat lineWidth() const { return lineWidth_; }
    void setLineWidth(CGFloat w) { lineWidth_ = w; }
    CGLineCap lineCapStyle() const { return lineCap_; }
    void setLineCapStyle(CGLineCap c) { lineCap_ = c; }
    CGLineJoin lineJoinStyle() const { return lineJoin_; }
    void setLineJoinStyle(CGLineJoin j) { lineJoin_ = j; }
    CGFloat miterLimit() const { return miterLimit_; }
    void setMiterLimit(CGFloat m) { miterLimit_ = m; }
    bool usesEvenOddFillRule() const { return evenOdd_; }
    void setUsesEvenOddFillRule(bool e) { evenOdd_ = e; }

    // With the context's fill colour.
    void fill() const;
    void fill(CGBlendMode mode, CGFloat alpha) const;
    // With the context's stroke colour and this path's line attributes.
    void stroke() const;
    void stroke(CGBlendMode mode, CGFloat alpha) const;
    // Intersects the context's clip with this path.
    void addClip() const;

private:
    CGPath path_;
    CGFloat lineWidth_ = 1;
    CGLineCap lineCap_ = CGLineCap::butt;
    CGLineJoin lineJoin_ = CGLineJoin::miter;
    CGFloat miterLimit_ = 10;
    bool evenOdd_ = false;
};
