#pragma once
// A path of move, line, quadratic, cubic and close elements, kept as a value.
// Decided here: `addArc(clockwise:)` counts clockwise as in a y-up space (the angle decreases),
// as the platform's path does; ellipses and rounded rectangles run clockwise on screen.
// Rounded-rectangle radii are clamped to half the width and half the height; corners are
// quarter ellipses. `contains` flattens curves into 16 segments each.
#include <vector>

#include "platform/coregraphics/CGAffineTransform.hpp"

enum class CGPathElementType { moveToPoint, addLineToPoint, addQuadCurveToPoint, addCurveToPoint, closeSubpath };
enum class CGPathFillRule { winding, evenOdd };

struct CGPathElement {
    CGPathElementType type;
    CGPoint points[3];  // the end point is last: points[0] for move and line, [1] quad, [2] cubic
    CGPoint endPoint() const;
    int pointCount() const;
};

class CGPath {
public:
    CGPath() = default;
    static CGPath rect(const CGRect& r, const CGAffineTransform& t = {});
    static CGPath ellipse(const CGRect& r, const CGAffineTransform& t = {});
    static CGPath roundedRect(const CGRect& r, CGFloat cornerWidth, CGFloat cornerHeight, const CGAffineTransform& t = {});

    void move(CGPoint to, const CGAffineTransform& t = {});
    // A line, quad or cubic with no current point starts a subpath at its first point.
    void addLine(CGPoint to, const CGAffineTransform& t = {});
    void addQuadCurve(CGPoint to, CGPoint control, const CGAffineTransform& t = {});
    void addCurve(CGPoint to, CGPoint control1, CGPoint control2, const CGAffineTransform& t = {});
    void closeSubpath();
    void addRect(const CGRect& r, const CGAffineTransform& t = {});
    void addEllipse(const CGRect& r, const CGAffineTransform& t = {});
    void addRoundedRect(const CGRect& r, CGFloat cornerWidth, CGFloat cornerHeight, const CGAffineTransform& t = {});
    // Elliptical corners by corner: top left, top right, bottom right, bottom left (screen corners).
    void addRoundedRect(const CGRect& r, const CGSize radii[4], const CGAffineTransform& t = {});
    void addArc(CGPoint center, CGFloat radius, CGFloat startAngle, CGFloat endAngle, bool clockwise,
                const CGAffineTransform& t = {});
    void addLines(const std::vector<CGPoint>& points, const CGAffineTransform& t = {});
    void addPath(const CGPath& other, const CGAffineTransform& t = {});

    CGPath copy(const CGAffineTransform& t) const;
    void apply(const CGAffineTransform& t);

    const std::vector<CGPathElement>& elements() const { return elements_; }
    bool isEmpty() const { return elements_.empty(); }
    // Zero when the path is empty.
    CGPoint currentPoint() const { return current_; }
    // Holds the control points; `CGRect::null()` when empty.
    CGRect boundingBox() const;
    // The curves' own extent, without control points.
    CGRect boundingBoxOfPath() const;
    bool contains(CGPoint p, CGPathFillRule rule = CGPathFillRule::winding, const CGAffineTransform& t = {}) const;
    // Each subpath as a polygon: curves split into `segments` lines each.
    std::vector<std::vector<CGPoint>> flattened(int segments = 16) const;

    friend bool operator==(const CGPath& a, const CGPath& b);

private:
    void ensureStart(CGPoint p);
    std::vector<CGPathElement> elements_;
    CGPoint current_;
    CGPoint subpathStart_;
    bool open_ = false;  // a subpath is started
};
using CGMutablePath = CGPath;
