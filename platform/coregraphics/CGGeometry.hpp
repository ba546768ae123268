#pragma once
// Points, sizes and rectangles in points, y growing downwards as on screen.
// Decided here: a rectangle's min/mid/max, width and height read it standardized (a negative size
// counts from the other corner); `standardized` makes width and height non-negative.
#include <algorithm>
#include <cmath>
#include <limits>

using CGFloat = double;

struct CGAffineTransform;

struct CGPoint {
    CGFloat x = 0;
    CGFloat y = 0;
    constexpr CGPoint() = default;
    constexpr CGPoint(CGFloat x_, CGFloat y_) : x(x_), y(y_) {}
    static constexpr CGPoint zero() { return {}; }
    CGPoint applying(const CGAffineTransform& t) const;
    friend constexpr bool operator==(const CGPoint&, const CGPoint&) = default;
};

struct CGSize {
    CGFloat width = 0;
    CGFloat height = 0;
    constexpr CGSize() = default;
    constexpr CGSize(CGFloat w, CGFloat h) : width(w), height(h) {}
    static constexpr CGSize zero() { return {}; }
    // Transforms the size as a vector (no translation).
    CGSize applying(const CGAffineTransform& t) const;
    friend constexpr bool operator==(const CGSize&, const CGSize&) = default;
};

struct CGRect {
    CGPoint origin;
    CGSize size;
    constexpr CGRect() = default;
    constexpr CGRect(CGPoint o, CGSize s) : origin(o), size(s) {}
    constexpr CGRect(CGFloat x, CGFloat y, CGFloat w, CGFloat h) : origin(x, y), size(w, h) {}
    static constexpr CGRect zero() { return {}; }
    // The empty result of intersecting disjoint rectangles.
    static constexpr CGRect null() {
        constexpr CGFloat inf = std::numeric_limits<CGFloat>::infinity();
        return {inf, inf, 0, 0};
    }

    CGFloat minX() const { return std::min(origin.x, origin.x + size.width); }
    CGFloat maxX() const { return std::max(origin.x, origin.x + size.width); }
    CGFloat midX() const { return origin.x + size.width * 0.5; }
    CGFloat minY() const { return std::min(origin.y, origin.y + size.height); }
    CGFloat maxY() const { return std::max(origin.y, origin.y + size.height); }
    CGFloat midY() const { return origin.y + size.height * 0.5; }
    CGFloat width() const { return std::fabs(size.width); }
    CGFloat height() const { return std::fabs(size.height); }

    bool isNull() const { return std::isinf(origin.x) || std::isinf(origin.y); }
    bool isEmpty() const { return isNull() || size.width == 0 || size.height == 0; }
    CGRect standardized() const;
    CGRect insetBy(CGFloat dx, CGFloat dy) const;
    CGRect offsetBy(CGFloat dx, CGFloat dy) const;
    // The smallest rectangle with whole-number edges that holds this one.
    CGRect integral() const;
    // Half-open: the max edges are outside.
    bool contains(CGPoint p) const;
    bool contains(const CGRect& r) const;
    bool intersects(const CGRect& r) const;
    CGRect intersection(const CGRect& r) const;
    CGRect unionWith(const CGRect& r) const;
    // The bounding box of the four transformed corners.
    CGRect applying(const CGAffineTransform& t) const;
    friend constexpr bool operator==(const CGRect&, const CGRect&) = default;
};
