/*
 * Does the arithmetic for points, sizes and rectangles under affine transforms. Rectangle methods
 * read edges through `minX` and its siblings, so negative sizes need no special case. The null
 * rectangle, known by its infinite origin, is handled before any arithmetic: subtracting its
 * infinite edges would give NaN.
 */
#include "platform/coregraphics/CGGeometry.hpp"

#include "platform/coregraphics/CGAffineTransform.hpp"

CGPoint CGPoint::applying(const CGAffineTransform& t) const {
    return {t.a * x + t.c * y + t.tx, t.b * x + t.d * y + t.ty};
}

CGSize CGSize::applying(const CGAffineTransform& t) const {
    return {t.a * width + t.c * height, t.b * width + t.d * height};
}

CGRect CGRect::standardized() const {
    if (isNull()) return *this;
    return {minX(), minY(), width(), height()};
}

CGRect CGRect::insetBy(CGFloat dx, CGFloat dy) const {
    if (isNull()) return *this;
    CGRect r = standardized();
    r.origin.x += dx;
    r.origin.y += dy;
    r.size.width -= 2 * dx;
    r.size.height -= 2 * dy;
    // An inset may use up a side exactly but not pass it: a width of 10 inset by 5 leaves 0, while
    // 6 gives null. Negative insets grow the rectangle.
    if (r.size.width < 0 || r.size.height < 0) return null();
    return r;
}

CGRect CGRect::offsetBy(CGFloat dx, CGFloat dy) const {
    if (isNull()) return *this;
    CGRect r = standardized();
    r.origin.x += dx;
    r.origin.y += dy;
    return r;
}

CGRect CGRect::integral() const {
    if (isNull()) return *this;
    CGFloat x0 = std::floor(minX()), y0 = std::floor(minY());
    CGFloat x1 = std::ceil(maxX()), y1 = std::ceil(maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

bool CGRect::contains(CGPoint p) const {
    if (isNull()) return false;
    return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

bool CGRect::contains(const CGRect& r) const {
    if (isNull() || r.isNull()) return false;
    // Unlike the point test, shared max edges count as inside, so a rectangle contains itself.
    return r.minX() >= minX() && r.maxX() <= maxX() && r.minY() >= minY() && r.maxY() <= maxY();
}

bool CGRect::intersects(const CGRect& r) const { return !intersection(r).isNull(); }

CGRect CGRect::intersection(const CGRect& r) const {
    if (isNull() || r.isNull()) return null();
    CGFloat x0 = std::max(minX(), r.minX()), y0 = std::max(minY(), r.minY());
    CGFloat x1 = std::min(maxX(), r.maxX()), y1 = std::min(maxY(), r.maxY());
    // Strict comparisons let touching rectangles meet: 0…10 and 10…20 share a zero-width rectangle
    // at 10, so `intersects` is true for them.
    if (x1 < x0 || y1 < y0) return null();
    return {x0, y0, x1 - x0, y1 - y0};
}

CGRect CGRect::unionWith(const CGRect& r) const {
    // Null adds nothing to a union, but an empty rectangle still adds its position: a zero one
    // joined with (5, 5, 1, 1) spans 0…6.
    if (isNull()) return r.standardized();
    if (r.isNull()) return standardized();
    CGFloat x0 = std::min(minX(), r.minX()), y0 = std::min(minY(), r.minY());
    CGFloat x1 = std::max(maxX(), r.maxX()), y1 = std::max(maxY(), r.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

CGRect CGRect::applying(const CGAffineTransform& t) const {
    if (isNull()) return *this;
    // All four corners are needed because a rotation or a flip changes which one is outermost. A
    // 10 × 10 square turned by 45° gets a box about 14.1 wide.
    CGPoint p[4] = {CGPoint(minX(), minY()).applying(t), CGPoint(maxX(), minY()).applying(t),
                    CGPoint(minX(), maxY()).applying(t), CGPoint(maxX(), maxY()).applying(t)};
    CGFloat x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const auto& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}
