/*
 * Turns a touch around the knob's centre into a position and a value, and paints the knob from
 * them. In touchesMoved the angle becomes a position, the inherited setter applies taper, range
 * and allowed values, and the callback gets the result. Drawing and touch share state: drawKnob
 * stores the centre that touchesMoved measures from, and touchesMoved stores the point that the
 * bubble is placed by. A draw therefore has to come before touches can be mapped.
 */
#include "brindle/ui/BRRotaryKnob.hpp"

#include <algorithm>
#include <cmath>

#include "brindle/internals/BRLog.hpp"
#include "brindle/ui/BRStylist.hpp"
#include "platform/coregraphics/UIGraphics.hpp"
#include "platform/uikit/NSStringDrawing.hpp"

namespace {
const UIColor& white() {
    static const UIColor c = UIColor::white();
    return c;
}
// An explicit colour wins over the theme. The theme is read at each call, so a change shows at the
// next draw.
UIColor themed(const std::optional<UIColor>& c, UIColor midnight, UIColor basic) {
    if (c) return *c;
    return BRStylist::sharedInstance().theme() == BRTheme::midnight ? midnight : basic;
}
}  // namespace

BRRotaryKnob::BRRotaryKnob(std::string property, double value, ClosedRange<double> range, double taper,
                           std::string format, UIColor color, CGRect frame, Callback callback)
    : BRPropertyControl(std::move(property), value, range, taper, std::move(format), frame, std::move(callback)),
      knobColor(BRStylist::sharedInstance().nextColor()) {
    knobColor = color;
    setBackgroundColor(UIColor::clear());
}

BRRotaryKnob::BRRotaryKnob(const NSCoder& coder)
    : BRPropertyControl(coder), knobColor(BRStylist::sharedInstance().nextColor()) {
    setBackgroundColor(UIColor::clear());
    setUserInteractionEnabled(true);
    setContentMode(UIViewContentMode::redraw);
}

UIColor BRRotaryKnob::indicatorColorForTheme() const { return themed(indicatorColor, white(), UIColor::white(0.3, 1)); }
UIColor BRRotaryKnob::knobBorderColorForTheme() const {
    return themed(knobBorderColor, UIColor::white(1.0, 1), UIColor::white(0.2, 1));
}
UIColor BRRotaryKnob::textColorForTheme() const { return themed(textColor, white(), UIColor::white(0.3, 1)); }

double BRRotaryKnob::angle(double p) { return (1.5 * p + 0.75) * M_PI; }

void BRRotaryKnob::touchesBegan(const UITouchSet& touches, UIEvent* event) {
    setIsDragging(true);
    touchesMoved(touches, event);
}

void BRRotaryKnob::touchesMoved(const UITouchSet& touches, UIEvent*) {
    auto touch = touches.first();
    if (!touch) return;
    CGPoint p = touch->location(this);
    if (p.x == lastTouch().x) return;
    // This argument order puts 0° straight down, with the left half positive and the right half
    // negative.
    double a = std::atan2(-(p.x - knobCenter.x), p.y - knobCenter.y) * 180 / M_PI;
    // The left half maps 75° to 0 and the right half maps -75° to 1. A touch due right is -90° and
    // gives 90 * 0.5 / 105 + 0.5, about 0.93; one straight down gives about -0.34, outside 0…1.
    double position = a < 0 ? (a + 180) * 0.5 / 105 + 0.5 : (a - 75) / 110 * 0.5;
    // Provisional: the setter below recomputes the position from the value it stores, so clamping
    // and snapping also move the pointer.
    setVal(position);
    // A position outside 0…1 has no value under a fractional taper.
    setValueFromPosition(taper() != 1 ? std::clamp(position, 0.0, 1.0) : position);
    callback()(value());
    setLastTouch(p);
}

void BRRotaryKnob::touchesEnded(const UITouchSet& touches, UIEvent*) {
    if (touches.empty()) return;
    setIsDragging(false);
    setNeedsDisplay();
}

void BRRotaryKnob::draw(const CGRect&) { drawKnob(val(), initialValue(), property(), valueText()); }

UIBezierPath BRRotaryKnob::polygonPath(int n, const CGRect& r, double k, CGPoint start, double a) {
    if (n < 3) return UIBezierPath(r);
    UIBezierPath path;
    path.move(start);
    // f places a side's control point, as a share of the half width and height: curvature 0.5
    // gives 1.25, and beyond 1 or -1 it is held at 1.5 or 0.5.
    double f = k > 1 ? 1.5 : k < -1 ? 0.5 : 1 + k / 2;
    // Runs to n inclusive, because the last corner coincides with the first and the final side
    // needs its own line or curve.
    for (int i = 0; i <= n; ++i) {
        double alpha = 2 * M_PI * i / n + a;
        CGPoint pi{r.midX() + std::cos(alpha) * r.width() / 2, r.midY() + std::sin(alpha) * r.height() / 2};
        if (k == 0) {
            path.addLine(pi);
        } else {
            double beta = 2 * M_PI * (i - 0.5) / n + a;
            CGPoint ci{r.midX() + std::cos(beta) * f * r.width() / 2, r.midY() + std::sin(beta) * f * r.height() / 2};
            path.addQuadCurve(pi, ci);
        }
    }
    path.close();
    return path;
}

void BRRotaryKnob::drawKnob(double, double, const std::string& propertyName, const std::string& currentValueText) {
    CGContext* ctx = UIGraphicsGetCurrentContext();
    if (!ctx) {
        BRLog("No current graphics context");
        return;
    }
    const CGRect f = frame();
    const double W = f.width(), H = f.height();
    // A 160 by 160 frame gives d 100, r 50 and c 80. The margin of 30 leaves room for the dots,
    // whose outer edge is at r + 21.
    const double d = std::min(W, H) - 60, r = d / 2, c = r + 30;

    NSParagraphStyle centred;
    centred.alignment = NSTextAlignment::center;
    NSStringAttributes nameAttributes{UIFont::boldSystemFont(fontSize()), textColorForTheme(), centred};
    NSString name(propertyName);
    double hL = name.boundingRect({W, 1e7}, NSStringDrawingOptions::usesLineFragmentOrigin, nameAttributes).height();
    ctx->saveGState();
    ctx->clip(CGRect{0, 0, W, H});
    name.draw(CGRect{0, H - hL, W, hL}, nameAttributes);
    ctx->restoreGState();

    knobCenter = {c, c};
    const double theta = angle(val());
    CGRect knobRect{30, 30, d, d};
    CGPoint tip{c + r * std::cos(theta), c + r * std::sin(theta)};
    // The tip is also the polygon's first corner, since both use theta, so the outline turns with
    // the pointer.
    UIBezierPath outline = knobStyle.kind == BRRotaryKnobStyle::Kind::round
                               ? UIBezierPath::roundedRect(knobRect, r)
                               : polygonPath(knobStyle.numberOfSides, knobRect, knobStyle.curvature, tip, theta);
    outline.setLineWidth(knobBorderWidth);
    knobBorderColorForTheme().setStroke();
    outline.stroke();
    knobColor.setFill();
    // Filling after the stroke covers the inner half of the border, so with an opaque colour a
    // width of 8 shows as 4.
    outline.fill();

    UIBezierPath pointer;
    pointer.move({c + d / 5 * std::cos(theta), c + d / 5 * std::sin(theta)});
    pointer.addLine(tip);
    pointer.setLineWidth(knobBorderWidth * 0.5);
    indicatorColorForTheme().setStroke();
    pointer.stroke();

    const int n = numberOfIndicatorPoints;
    for (int i = 0; i < std::max(n, 0); ++i) {
        // A single dot would divide by zero, hence the fixed 0. With 11 dots and a position of
        // 0.34 the four at 0 to 0.3 are lit; at position 0 even the first stays dim.
        double t = n > 1 ? double(i) / (n - 1) : 0;
        double phi = angle(t);
        CGRect dot{c + (r + 18) * std::cos(phi) - 3, c + (r + 18) * std::sin(phi) - 3, 6, 6};
        UIBezierPath dotPath = UIBezierPath::roundedRect(dot, 3);
        (val() > 0 && t <= val() ? knobColor : knobColor.withAlphaComponent(0.2)).setFill();
        dotPath.fill();
    }

    if (!isDragging()) return;
    NSStringAttributes bubbleAttributes{UIFont::boldSystemFont(bubbleFontSize),
                                        bubbleTextColor.value_or(textColorForTheme()), centred};
    NSString text(currentValueText);
    CGRect measured = text.boundingRect({W, 1e7}, NSStringDrawingOptions::usesLineFragmentOrigin, bubbleAttributes);
    double tw = measured.width(), th = measured.height();
    double bw = tw + 10, bh = th + 2;
    const double vb = valueBubbleBorderWidth;
    // Centred on the finger, then pushed inside: with bw 40, vb 1 and a width of 160, a touch at
    // 10 gives -11 and becomes 1, and one at 155 gives 134 and becomes 119.
    double x = lastTouch().x - bw / 2 - vb;
    if (x < 0)
        x = vb;
    else if (x + bw > bounds().width())
        x = bounds().width() - bw - vb;
    // The bubble starts three of its heights above the touch to stay clear of the finger, and
    // stops at the view's top.
    double y = std::max(0.0, lastTouch().y - 3 * bh - vb);
    UIBezierPath bubble = UIBezierPath::roundedRect(CGRect{x, y, bw, bh}, 2);
    knobColor.setFill();
    bubble.fill();
    bubble.setLineWidth(vb);
    knobBorderColorForTheme().setStroke();
    bubble.stroke();
    ctx->saveGState();
    ctx->clip(CGRect{0, 0, W, H});
    text.draw(CGRect{x + (bw - tw) / 2, y + 1, tw, th}, bubbleAttributes);
    ctx->restoreGState();
}
