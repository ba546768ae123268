/*
 * Converts colours between RGB and hue, saturation and brightness, gives a grey value, and passes
 * colours to the current graphics context. A full circle of hue is 1, and the getters skip null
 * pointers, so a caller can ask for just the parts it needs.
 */
#include "platform/uikit/UIColor.hpp"

#include <algorithm>
#include <cmath>

#include "platform/coregraphics/UIGraphics.hpp"

UIColor UIColor::hsb(CGFloat hue, CGFloat saturation, CGFloat brightness, CGFloat alpha) {
    // The hue wraps: -0.25 becomes 0.75, then 4.5 sixths of the circle, so sector 4 and, at full
    // saturation and brightness, (0.5, 0, 1).
    CGFloat h = std::fmod(hue, 1.0);
    if (h < 0) h += 1;
    h *= 6;
    // A tiny negative hue can round to exactly 1 above and reach 6 here; the remainder brings it
    // back to sector 0.
    int i = int(std::floor(h)) % 6;
    CGFloat f = h - std::floor(h);
    CGFloat v = brightness, s = saturation;
    CGFloat p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
    case 0: return {v, t, p, alpha};
    case 1: return {q, v, p, alpha};
    case 2: return {p, v, t, alpha};
    case 3: return {p, q, v, alpha};
    case 4: return {t, p, v, alpha};
    default: return {v, p, q, alpha};
    }
}

bool UIColor::getRed(CGFloat* red, CGFloat* green, CGFloat* blue, CGFloat* alpha) const {
    if (red) *red = c_.red;
    if (green) *green = c_.green;
    if (blue) *blue = c_.blue;
    if (alpha) *alpha = c_.alpha;
    return true;
}

bool UIColor::getWhite(CGFloat* white, CGFloat* alpha) const {
    // Rec. 601 luma, the usual grey of a colour.
    if (white) *white = 0.299 * c_.red + 0.587 * c_.green + 0.114 * c_.blue;
    if (alpha) *alpha = c_.alpha;
    return true;
}

bool UIColor::getHue(CGFloat* hue, CGFloat* saturation, CGFloat* brightness, CGFloat* alpha) const {
    CGFloat mx = std::max({c_.red, c_.green, c_.blue}), mn = std::min({c_.red, c_.green, c_.blue});
    CGFloat d = mx - mn, h = 0;
    // A grey has no hue and reports 0, which also avoids dividing by zero.
    if (d > 0) {
        if (mx == c_.red) h = std::fmod((c_.green - c_.blue) / d, 6.0);
        else if (mx == c_.green) h = (c_.blue - c_.red) / d + 2;
        else h = (c_.red - c_.green) / d + 4;
        h /= 6;
        // Reds that lean towards blue come out negative: (1, 0, 0.5) gives -1/12, which becomes
        // 11/12.
        if (h < 0) h += 1;
    }
    if (hue) *hue = h;
    if (saturation) *saturation = mx > 0 ? d / mx : 0;
    if (brightness) *brightness = mx;
    if (alpha) *alpha = c_.alpha;
    return true;
}

void UIColor::setFill() const {
    if (auto* ctx = UIGraphicsGetCurrentContext()) ctx->setFillColor(c_);
}

void UIColor::setStroke() const {
    if (auto* ctx = UIGraphicsGetCurrentContext()) ctx->setStrokeColor(c_);
}

void UIColor::set() const {
    setFill();
    setStroke();
}
