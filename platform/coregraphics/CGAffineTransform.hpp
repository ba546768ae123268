#pragma once
// A 2-D affine transform: x' = a·x + c·y + tx, y' = b·x + d·y + ty.
// Decided here: with y growing downwards, a positive rotation angle turns clockwise on screen;
// `translatedBy`, `scaledBy` and `rotated` apply the new step first (before this transform), as
// the context's `translateBy`/`scaleBy`/`rotate` do.
#include "platform/coregraphics/CGGeometry.hpp"

struct CGAffineTransform {
    CGFloat a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    constexpr CGAffineTransform() = default;
    constexpr CGAffineTransform(CGFloat a_, CGFloat b_, CGFloat c_, CGFloat d_, CGFloat tx_, CGFloat ty_)
        : a(a_), b(b_), c(c_), d(d_), tx(tx_), ty(ty_) {}
    static constexpr CGAffineTransform identity() { return {}; }
    static constexpr CGAffineTransform translation(CGFloat x, CGFloat y) { return {1, 0, 0, 1, x, y}; }
    static constexpr CGAffineTransform scale(CGFloat sx, CGFloat sy) { return {sx, 0, 0, sy, 0, 0}; }
    static CGAffineTransform rotationAngle(CGFloat radians);

    bool isIdentity() const { return *this == identity(); }
    CGAffineTransform translatedBy(CGFloat x, CGFloat y) const;
    CGAffineTransform scaledBy(CGFloat sx, CGFloat sy) const;
    CGAffineTransform rotated(CGFloat radians) const;
    // This transform followed by `t`.
    CGAffineTransform concatenating(const CGAffineTransform& t) const;
    // The identity when this transform cannot be inverted.
    CGAffineTransform inverted() const;
    bool isInvertible() const { return a * d - b * c != 0; }

    friend constexpr bool operator==(const CGAffineTransform&, const CGAffineTransform&) = default;
};
