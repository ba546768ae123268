/*
 * Turns four envelope values into positions, draws the envelope from them, and turns drags back
 * into values. Drawing also stores the three touch areas as paths; touchesBegan tests the finger
 * against these, so they match the values as of the last draw. It picks an area by name, and
 * touchesMoved then changes that area's values, clamps and reports them, and asks for a redraw
 * that moves the areas along.
 */
#include "brindle/ui/BRADSRView.hpp"

#include <algorithm>

#include "brindle/ui/BRStylist.hpp"
#include "platform/coregraphics/UIGraphics.hpp"

BRADSRView::BRADSRView(Callback cb) : UIView(CGRect{0, 0, 440, 150}), callback(std::move(cb)) {
    bgColor = BRStylist::sharedInstance().bgColor();
    setBackgroundColor(UIColor::clear());
}

BRADSRView::BRADSRView(const NSCoder& coder) : UIView(coder) { bgColor = BRStylist::sharedInstance().bgColor(); }

void BRADSRView::prepareForInterfaceBuilder() {
    setContentMode(UIViewContentMode::scaleAspectFill);
    setClipsToBounds(true);
}

// The curve starts at x = 30, and S points stand for a duration of 1. Attack and decay together
// stop at 0.75 * S, which keeps width for sustain before sX. For 440 by 150, durations 0.1 and
// level 0.5: S = 286, aX = 58.6, dX = 87.2, sX = 316, rX = 344.6, sY = 80.
BRADSRView::Geometry BRADSRView::geometry(double W, double H) const {
    Geometry g{};
    g.S = 0.65 * W;
    const double limit = 0.75 * g.S;
    g.aX = 30 + std::min(g.S * attackDuration, limit);
    g.dX = std::max(g.aX, 30 + std::min(g.S * (attackDuration + decayDuration), limit));
    g.sX = 30 + g.S;
    g.rX = g.sX + g.S * releaseDuration;
    // Bounds the release touch area's top corner; rX itself may pass the edge, as with release 1,
    // where it is 602 in a width of 440.
    g.eX = std::min(g.rX, W);
    g.sY = (H - 10) * (1 - sustainLevel) + 10;
    return g;
}

namespace {
UIBezierPath polygon(std::initializer_list<CGPoint> points) {
    UIBezierPath p;
    bool first = true;
    // The comma binds loosest, so first is cleared after either branch.
    for (auto pt : points) first ? p.move(pt) : p.addLine(pt), first = false;
    p.close();
    return p;
}
}  // namespace

void BRADSRView::drawEnvelope(double W, double H) {
    const auto g = geometry(W, H);
    CGContext* ctx = UIGraphicsGetCurrentContext();
    // Keeps a colour or line width set in one step from reaching the next; f runs even without a
    // context.
    auto step = [ctx](auto f) {
        if (ctx) ctx->saveGState();
        f();
        if (ctx) ctx->restoreGState();
    };
    auto fill = [](const UIBezierPath& p, const UIColor& c) {
        c.setFill();
        p.fill();
    };
    step([&] {
        attackTouchAreaPath = polygon({{0, H}, {g.aX, H}, {g.aX, 10}, {0, 10}});
        fill(attackTouchAreaPath, bgColor);
    });
    step([&] {
        decaySustainTouchAreaPath = polygon({{g.aX, H}, {g.sX, H}, {g.sX, 10}, {g.aX, 10}});
        fill(decaySustainTouchAreaPath, bgColor);
    });
    step([&] {
        releaseTouchAreaPath = polygon({{g.sX, H}, {W, H}, {g.eX, 10}, {g.sX, 10}});
        fill(releaseTouchAreaPath, bgColor);
    });
    step([&] {
        UIBezierPath p;
        p.move({g.sX, H});
        p.addCurve({g.rX, H}, {g.sX, H}, {g.rX, H});
        p.addCurve({g.sX, g.sY}, {g.sX, H}, {g.sX, g.sY});
        p.addLine({g.sX, H});
        p.close();
        fill(p, releaseColor);
    });
    step([&] { fill(polygon({{g.dX, H}, {g.sX, H}, {g.sX, g.sY}, {g.dX, g.sY}}), sustainColor); });
    step([&] {
        UIBezierPath p;
        p.move({g.aX, H});
        p.addLine({g.dX, H});
        // Both control points lie on x = dX, so this curve is a straight vertical edge.
        p.addCurve({g.dX, g.sY}, {g.dX, H}, {g.dX, g.sY});
        p.addCurve({g.aX, 10}, {g.aX, g.sY}, {g.aX, 10});
        p.addLine({g.aX, 10});
        p.close();
        fill(p, decayColor);
    });
    step([&] {
        UIBezierPath p;
        p.move({30, H});
        p.addLine({g.aX, H});
        p.addLine({g.aX, 10});
        p.addCurve({30, H}, {30, 10}, {30, H});
        p.close();
        fill(p, attackColor);
    });
    // Drawn last to lie on top. Its curves take the control points of the filled shapes' curves in
    // reverse order, so the line follows their edges exactly.
    step([&] {
        UIBezierPath p;
        p.move({30, H});
        p.addCurve({g.aX, 10}, {30, H}, {30, 10});
        p.addCurve({g.dX, g.sY}, {g.aX, 10}, {g.aX, g.sY});
        p.addLine({g.sX, g.sY});
        p.addCurve({g.rX, H}, {g.sX, g.sY}, {g.sX, H});
        curveColor.setStroke();
        p.setLineWidth(curveStrokeWidth);
        p.stroke();
    });
}

void BRADSRView::draw(const CGRect& rect) { drawEnvelope(rect.width(), rect.height()); }

void BRADSRView::touchesBegan(const UITouchSet& touches, UIEvent*) {
    if (auto t = touches.first()) {
        const CGPoint p = t->location(this);
        // A later match overrides an earlier one, and a point in no area leaves the previous
        // choice in place.
        if (decaySustainTouchAreaPath.contains(p)) currentDragArea = "ds";
        if (attackTouchAreaPath.contains(p)) currentDragArea = "a";
        if (releaseTouchAreaPath.contains(p)) currentDragArea = "r";
        lastPoint = p;
    }
    setNeedsDisplay();
}

void BRADSRView::touchesMoved(const UITouchSet& touches, UIEvent*) {
    auto t = touches.first();
    if (!t) return setNeedsDisplay();
    const CGPoint p = t->location(this);
    const double dx = p.x - lastPoint.x, dy = p.y - lastPoint.y;
    if (currentDragArea == "ds") {
        sustainLevel -= dy / 1000;
        decayDuration += dx / 1000;
    } else if (currentDragArea == "a") {
        attackDuration += dx / 1000;
        // y grows downwards, so moving up lengthens the attack just as moving right does: 10 right
        // and 10 up add 0.02.
        attackDuration -= dy / 1000;
    } else if (currentDragArea == "r") {
        releaseDuration += dx / 1000;
        releaseDuration -= dy / 1000;
    }
    // Clamping comes before the callback, so listeners get no negative duration. The overshoot is
    // dropped, so dragging back takes effect at once.
    for (double* d : {&attackDuration, &decayDuration, &releaseDuration}) *d = std::max(*d, 0.0);
    sustainLevel = std::clamp(sustainLevel, 0.0, 1.0);
    if (callback) callback(attackDuration, decayDuration, sustainLevel, releaseDuration);
    lastPoint = p;
    setNeedsDisplay();
}
