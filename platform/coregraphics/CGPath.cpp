/*
 * Builds paths element by element and answers questions about their bounds, containment and
 * equality. Builders transform points before storing them, so the elements hold final coordinates,
 * and rectangles, ellipses, rounded rectangles and arcs are all composed from the move, line,
 * curve and close primitives. Those primitives keep current_, subpathStart_ and open_ in step with
 * the elements, and a line or curve is stored only inside a started subpath. Queries about the
 * true curve go through flattened, which relies on that rule.
 */
#include "platform/coregraphics/CGPath.hpp"

#include <algorithm>

#include <cmath>

namespace {
constexpr CGFloat kappa = 0.5522847498307936;  // cubic handle length of a quarter circle

CGPoint lerp(CGPoint a, CGPoint b, CGFloat t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

// Interpolates between interpolated points. For (0, 0), (5, 10), (10, 0) at t = 0.5 the inner
// steps give (2.5, 5) and (7.5, 5), and the outer one (5, 5).
CGPoint quadAt(CGPoint p0, CGPoint c, CGPoint p1, CGFloat t) { return lerp(lerp(p0, c, t), lerp(c, p1, t), t); }

CGPoint cubicAt(CGPoint p0, CGPoint c1, CGPoint c2, CGPoint p1, CGFloat t) {
    CGPoint a = lerp(p0, c1, t), b = lerp(c1, c2, t), c = lerp(c2, p1, t);
    return lerp(lerp(a, b, t), lerp(b, c, t), t);
}

// Callers start with the minimums at +INFINITY and the maximums at -INFINITY, so the first point
// sets all four.
void grow(CGFloat& x0, CGFloat& y0, CGFloat& x1, CGFloat& y1, CGPoint p) {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
}
}  // namespace

CGPoint CGPathElement::endPoint() const {
    switch (type) {
    case CGPathElementType::addQuadCurveToPoint: return points[1];
    case CGPathElementType::addCurveToPoint: return points[2];
    default: return points[0];
    }
}

// Loops over an element's points must stop at this count: the unused slots hold default points,
// which would otherwise pull a bounding box towards the origin.
int CGPathElement::pointCount() const {
    switch (type) {
    case CGPathElementType::closeSubpath: return 0;
    case CGPathElementType::addQuadCurveToPoint: return 2;
    case CGPathElementType::addCurveToPoint: return 3;
    default: return 1;
    }
}

CGPath CGPath::rect(const CGRect& r, const CGAffineTransform& t) {
    CGPath p;
    p.addRect(r, t);
    return p;
}

CGPath CGPath::ellipse(const CGRect& r, const CGAffineTransform& t) {
    CGPath p;
    p.addEllipse(r, t);
    return p;
}

CGPath CGPath::roundedRect(const CGRect& r, CGFloat cw, CGFloat ch, const CGAffineTransform& t) {
    CGPath p;
    p.addRoundedRect(r, cw, ch, t);
    return p;
}

void CGPath::move(CGPoint to, const CGAffineTransform& t) {
    CGPoint p = to.applying(t);
    elements_.push_back({CGPathElementType::moveToPoint, {p, {}, {}}});
    current_ = subpathStart_ = p;
    open_ = true;
}

// Puts a move before a line or curve that has no open subpath, so flattened can append to its last
// polygon without checking that there is one.
void CGPath::ensureStart(CGPoint p) {
    if (!open_) {
        elements_.push_back({CGPathElementType::moveToPoint, {p, {}, {}}});
        current_ = subpathStart_ = p;
        open_ = true;
    }
}

void CGPath::addLine(CGPoint to, const CGAffineTransform& t) {
    CGPoint p = to.applying(t);
    ensureStart(p);
    elements_.push_back({CGPathElementType::addLineToPoint, {p, {}, {}}});
    current_ = p;
}

void CGPath::addQuadCurve(CGPoint to, CGPoint control, const CGAffineTransform& t) {
    CGPoint c = control.applying(t), p = to.applying(t);
    ensureStart(c);
    // Stored control first and end last, the reverse of the argument order.
    elements_.push_back({CGPathElementType::addQuadCurveToPoint, {c, p, {}}});
    current_ = p;
}

void CGPath::addCurve(CGPoint to, CGPoint control1, CGPoint control2, const CGAffineTransform& t) {
    CGPoint c1 = control1.applying(t), c2 = control2.applying(t), p = to.applying(t);
    ensureStart(c1);
    elements_.push_back({CGPathElementType::addCurveToPoint, {c1, c2, p}});
    current_ = p;
}

void CGPath::closeSubpath() {
    // A close without an open subpath records nothing, so closing twice leaves one element.
    if (!open_) return;
    elements_.push_back({CGPathElementType::closeSubpath, {}});
    current_ = subpathStart_;
    open_ = false;
}

void CGPath::addRect(const CGRect& r0, const CGAffineTransform& t) {
    // Negative sizes are normalized first, so the outline runs in the same direction whatever the
    // signs, which the winding rule depends on.
    CGRect r = r0.standardized();
    move({r.minX(), r.minY()}, t);
    addLine({r.maxX(), r.minY()}, t);
    addLine({r.maxX(), r.maxY()}, t);
    addLine({r.minX(), r.maxY()}, t);
    closeSubpath();
}

void CGPath::addEllipse(const CGRect& r0, const CGAffineTransform& t) {
    CGRect r = r0.standardized();
    CGFloat cx = r.midX(), cy = r.midY(), rx = r.width() / 2, ry = r.height() / 2;
    CGFloat kx = rx * kappa, ky = ry * kappa;
    // Starts at the rightmost point and goes on to the bottom, left and top, one curve per
    // quarter. Nested ellipses added this way share a direction, so their windings add up instead
    // of cancelling.
    move({cx + rx, cy}, t);
    addCurve({cx, cy + ry}, {cx + rx, cy + ky}, {cx + kx, cy + ry}, t);
    addCurve({cx - rx, cy}, {cx - kx, cy + ry}, {cx - rx, cy + ky}, t);
    addCurve({cx, cy - ry}, {cx - rx, cy - ky}, {cx - kx, cy - ry}, t);
    addCurve({cx + rx, cy}, {cx + kx, cy - ry}, {cx + rx, cy - ky}, t);
    closeSubpath();
}

void CGPath::addRoundedRect(const CGRect& r, CGFloat cw, CGFloat ch, const CGAffineTransform& t) {
    const CGSize radii[4] = {{cw, ch}, {cw, ch}, {cw, ch}, {cw, ch}};
    addRoundedRect(r, radii, t);
}

void CGPath::addRoundedRect(const CGRect& r0, const CGSize radii[4], const CGAffineTransform& t) {
    CGRect r = r0.standardized();
    CGSize rr[4];
    for (int i = 0; i < 4; ++i) {
        // For a width of 140 a radius of 500 becomes 70, so two corners on one side can meet but
        // not overlap; negative radii become 0.
        rr[i].width = std::clamp(radii[i].width, 0.0, r.width() / 2);
        rr[i].height = std::clamp(radii[i].height, 0.0, r.height() / 2);
    }
    // A quarter ellipse from p0 to p1 around the rectangle's corner c.
    auto corner = [&](CGPoint p0, CGPoint c, CGPoint p1) {
        // With both radii 0 the three points coincide, and a curve without extent is left out.
        if (p0 == c && c == p1) return;
        // Each handle goes the fraction kappa of the way from its end towards the corner, so it
        // lies along the edge and joins the straight side smoothly.
        addCurve(p1, lerp(p0, c, kappa), lerp(p1, c, kappa), t);
    };
    CGFloat x0 = r.minX(), x1 = r.maxX(), y0 = r.minY(), y1 = r.maxY();
    move({x0 + rr[0].width, y0}, t);
    addLine({x1 - rr[1].width, y0}, t);
    corner({x1 - rr[1].width, y0}, {x1, y0}, {x1, y0 + rr[1].height});
    addLine({x1, y1 - rr[2].height}, t);
    corner({x1, y1 - rr[2].height}, {x1, y1}, {x1 - rr[2].width, y1});
    addLine({x0 + rr[3].width, y1}, t);
    corner({x0 + rr[3].width, y1}, {x0, y1}, {x0, y1 - rr[3].height});
    addLine({x0, y0 + rr[0].height}, t);
    // The last corner ends on the point the outline started from, so the close adds no visible
    // edge.
    corner({x0, y0 + rr[0].height}, {x0, y0}, {x0 + rr[0].width, y0});
    closeSubpath();
}

void CGPath::addArc(CGPoint c, CGFloat radius, CGFloat start, CGFloat end, bool clockwise,
                    const CGAffineTransform& t) {
    constexpr CGFloat twoPi = 2 * M_PI;
    CGFloat sweep = end - start;
    if (!clockwise) {
        // Brings a backward difference into the increasing direction: from 0 to -M_PI / 2 becomes
        // three quarters of a turn. A difference of exactly -2 * M_PI gives a full turn.
        if (sweep < 0) sweep = std::fmod(sweep, twoPi) + twoPi;
        // Tests the original angles, since a turn or more is drawn as one full circle.
        if (end - start >= twoPi) sweep = twoPi;
    } else {
        // The mirror case: from 0 to M_PI clockwise gives M_PI - twoPi, which is -M_PI.
        if (sweep > 0) sweep = std::fmod(sweep, twoPi) - twoPi;
        if (start - end >= twoPi) sweep = -twoPi;
    }
    CGPoint p0{c.x + radius * std::cos(start), c.y + radius * std::sin(start)};
    // Inside an open subpath the arc is joined to the current point by a straight line.
    if (open_) addLine(p0, t);
    else move(p0, t);
    // Pieces span at most a quarter turn, where a cubic follows a circle closely. The small
    // subtraction keeps rounding from adding a piece to an exact multiple, and a zero sweep still
    // yields one piece.
    int pieces = std::max(1, int(std::ceil(std::fabs(sweep) / (M_PI / 2) - 1e-9)));
    CGFloat step = sweep / pieces;
    // The handle length for one piece; for a quarter turn the factor is about 0.5523, the same as
    // kappa. It takes the sign of step, so the handles reverse with the direction.
    CGFloat h = 4.0 / 3.0 * std::tan(step / 4) * radius;
    CGFloat a = start;
    for (int i = 0; i < pieces; ++i) {
        CGFloat b = a + step;
        CGPoint q0{c.x + radius * std::cos(a), c.y + radius * std::sin(a)};
        CGPoint q1{c.x + radius * std::cos(b), c.y + radius * std::sin(b)};
        CGPoint c1{q0.x - h * std::sin(a), q0.y + h * std::cos(a)};
        CGPoint c2{q1.x + h * std::sin(b), q1.y - h * std::cos(b)};
        addCurve(q1, c1, c2, t);
        a = b;
    }
}

void CGPath::addLines(const std::vector<CGPoint>& points, const CGAffineTransform& t) {
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i == 0) move(points[i], t);
        else addLine(points[i], t);
    }
}

void CGPath::addPath(const CGPath& other, const CGAffineTransform& t) {
    const std::size_t needed = elements_.size() + other.elements_.size();
    // Makes room once, so the pushes below do not move the elements, which matters when other is
    // this very path. Growing to at least double keeps many small appends from copying everything
    // each time: at a full capacity of 8, adding 1 element reserves 16, not 9.
    if (elements_.capacity() < needed) elements_.reserve(std::max(needed, 2 * elements_.capacity()));
    for (const auto& e : other.elements_) {
        switch (e.type) {
        case CGPathElementType::moveToPoint: move(e.points[0], t); break;
        case CGPathElementType::addLineToPoint: addLine(e.points[0], t); break;
        // The builders take the end point first, while the element stores it last.
        case CGPathElementType::addQuadCurveToPoint: addQuadCurve(e.points[1], e.points[0], t); break;
        case CGPathElementType::addCurveToPoint: addCurve(e.points[2], e.points[0], e.points[1], t); break;
        case CGPathElementType::closeSubpath: closeSubpath(); break;
        }
    }
}

CGPath CGPath::copy(const CGAffineTransform& t) const {
    CGPath p;
    // Replaying the elements through the builders also sets the copy's current point and open
    // state in the new coordinates.
    p.addPath(*this, t);
    return p;
}

// The transformed copy is complete before it replaces this path, so the elements are not changed
// while being read.
void CGPath::apply(const CGAffineTransform& t) { *this = copy(t); }

CGRect CGPath::boundingBox() const {
    if (elements_.empty()) return CGRect::null();
    CGFloat x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const auto& e : elements_)
        for (int i = 0; i < e.pointCount(); ++i) grow(x0, y0, x1, y1, e.points[i]);
    if (x0 > x1) return CGRect::null();
    return {x0, y0, x1 - x0, y1 - y0};
}

CGRect CGPath::boundingBoxOfPath() const {
    CGFloat x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    // The extent is measured on 64 samples per curve, so a curve's extreme that falls between
    // samples is slightly underestimated.
    for (const auto& poly : flattened(64))
        for (const auto& p : poly) grow(x0, y0, x1, y1, p);
    if (x0 > x1) return CGRect::null();
    return {x0, y0, x1 - x0, y1 - y0};
}

std::vector<std::vector<CGPoint>> CGPath::flattened(int segments) const {
    std::vector<std::vector<CGPoint>> out;
    CGPoint cur;
    for (const auto& e : elements_) {
        switch (e.type) {
        case CGPathElementType::moveToPoint:
            out.push_back({e.points[0]});
            cur = e.points[0];
            break;
        case CGPathElementType::addLineToPoint:
            out.back().push_back(e.points[0]);
            cur = e.points[0];
            break;
        case CGPathElementType::addQuadCurveToPoint:
            // Starts at 1 because the point at t = 0 is already in the polygon as the end of the
            // previous element.
            for (int i = 1; i <= segments; ++i) out.back().push_back(quadAt(cur, e.points[0], e.points[1], CGFloat(i) / segments));
            cur = e.points[1];
            break;
        case CGPathElementType::addCurveToPoint:
            for (int i = 1; i <= segments; ++i)
                out.back().push_back(cubicAt(cur, e.points[0], e.points[1], e.points[2], CGFloat(i) / segments));
            cur = e.points[2];
            break;
        case CGPathElementType::closeSubpath:
            // The start is not repeated at the end of the polygon; contains adds the closing edge
            // itself.
            if (!out.empty() && !out.back().empty()) cur = out.back().front();
            break;
        }
    }
    return out;
}

bool CGPath::contains(CGPoint p0, CGPathFillRule rule, const CGAffineTransform& t) const {
    // The point is taken into the path's space.
    CGPoint p = p0.applying(t.inverted());
    // Casts a ray from the point towards larger x and looks at the edges it meets. For (5, 5) in a
    // square from 0 to 10 only the right edge counts, so there is one crossing and the winding is
    // 1.
    int winding = 0, crossings = 0;
    for (const auto& poly : flattened(16)) {
        std::size_t n = poly.size();
        if (n < 2) continue;
        for (std::size_t i = 0; i < n; ++i) {
            // The index wraps round, so open subpaths are tested as if they were closed.
            CGPoint a = poly[i], b = poly[(i + 1) % n];
            // Counting y equal to p.y on one side only makes a vertex on the ray count once where
            // the outline passes through it. Horizontal edges fail the test, so the division below
            // is never by zero.
            if ((a.y <= p.y) != (b.y <= p.y)) {
                CGFloat x = a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x);
                if (x > p.x) {
                    ++crossings;
                    winding += b.y > a.y ? 1 : -1;
                }
            }
        }
    }
    return rule == CGPathFillRule::evenOdd ? (crossings % 2) == 1 : winding != 0;
}

bool operator==(const CGPath& a, const CGPath& b) {
    if (a.elements_.size() != b.elements_.size()) return false;
    for (std::size_t i = 0; i < a.elements_.size(); ++i) {
        const auto &x = a.elements_[i], &y = b.elements_[i];
        if (x.type != y.type) return false;
        // Only the points in use are compared.
        for (int k = 0; k < x.pointCount(); ++k)
            if (!(x.points[k] == y.points[k])) return false;
    }
    return true;
}
