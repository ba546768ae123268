#pragma once
// A colour for drawing: red, green, blue and alpha, made from RGBA, white, HSB or a name.
// Decided here: colours are values (copied, compared by components); every colour reads back as
// RGBA, so `getRed` always succeeds; components are kept unclamped and clamped only when drawn.
// `setFill`/`setStroke`/`set` act on the current graphics context and do nothing without one.
#include "platform/coregraphics/CGColor.hpp"

class UIColor {
public:
    constexpr UIColor() = default;  // black
    constexpr UIColor(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) : c_(red, green, blue, alpha) {}
    constexpr explicit UIColor(const CGColor& c) : c_(c) {}
    static constexpr UIColor white(CGFloat white, CGFloat alpha) { return {white, white, white, alpha}; }
    static UIColor hsb(CGFloat hue, CGFloat saturation, CGFloat brightness, CGFloat alpha);

    static constexpr UIColor black() { return {0, 0, 0, 1}; }
    static constexpr UIColor darkGray() { return white(1.0 / 3.0, 1); }
    static constexpr UIColor lightGray() { return white(2.0 / 3.0, 1); }
    static constexpr UIColor white() { return {1, 1, 1, 1}; }
    static constexpr UIColor gray() { return white(0.5, 1); }
    static constexpr UIColor red() { return {1, 0, 0, 1}; }
    static constexpr UIColor green() { return {0, 1, 0, 1}; }
    static constexpr UIColor blue() { return {0, 0, 1, 1}; }
    static constexpr UIColor cyan() { return {0, 1, 1, 1}; }
    static constexpr UIColor yellow() { return {1, 1, 0, 1}; }
    static constexpr UIColor magenta() { return {1, 0, 1, 1}; }
    static constexpr UIColor orange() { return {1, 0.5, 0, 1}; }
    static constexpr UIColor purple() { return {0.5, 0, 0.5, 1}; }
    static constexpr UIColor brown() { return {0.6, 0.4, 0.2, 1}; }
    static constexpr UIColor clear() { return {0, 0, 0, 0}; }

    constexpr UIColor withAlphaComponent(CGFloat alpha) const { return UIColor(c_.copy(alpha)); }
    bool getRed(CGFloat* red, CGFloat* green, CGFloat* blue, CGFloat* alpha) const;
    bool getWhite(CGFloat* white, CGFloat* alpha) const;
    bool getHue(CGFloat* hue, CGFloat* saturation, CGFloat* brightness, CGFloat* alpha) const;
    constexpr CGColor cgColor() const { return c_; }
    constexpr CGFloat alpha() const { return c_.alpha; }

    void setFill() const;
    void setStroke() const;
    void set() const;

    friend constexpr bool operator==(const UIColor&, const UIColor&) = default;

private:
    CGColor c_;
};
