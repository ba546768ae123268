#pragma once
// A colour as red, green, blue and alpha in device RGB.
// Decided here: every colour has an RGB form (grey and HSB colours are converted when made);
// components are kept as given, also outside 0…1, and clamped only when drawn.
#include <array>
#include <memory>

#include "platform/coregraphics/CGGeometry.hpp"

// The only colour space: device RGB. Kept so call sites read like the platform's.
class CGColorSpace {
public:
    static std::shared_ptr<CGColorSpace> createDeviceRGB();
    static constexpr int numberOfComponents = 3;
};
using CGColorSpaceRef = std::shared_ptr<CGColorSpace>;
inline CGColorSpaceRef CGColorSpaceCreateDeviceRGB() { return CGColorSpace::createDeviceRGB(); }

struct CGColor {
    CGFloat red = 0, green = 0, blue = 0, alpha = 1;

    constexpr CGColor() = default;
    constexpr CGColor(CGFloat r, CGFloat g, CGFloat b, CGFloat a) : red(r), green(g), blue(b), alpha(a) {}
    static constexpr CGColor gray(CGFloat white, CGFloat alpha = 1) { return {white, white, white, alpha}; }
    static constexpr CGColor black() { return {0, 0, 0, 1}; }
    static constexpr CGColor white() { return {1, 1, 1, 1}; }
    static constexpr CGColor clear() { return {0, 0, 0, 0}; }

    constexpr CGColor copy(CGFloat newAlpha) const { return {red, green, blue, newAlpha}; }
    std::array<CGFloat, 4> components() const { return {red, green, blue, alpha}; }
    static constexpr int numberOfComponents = 4;

    friend constexpr bool operator==(const CGColor&, const CGColor&) = default;
};
