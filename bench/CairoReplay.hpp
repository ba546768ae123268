/*
 * FrameCapture stands in for a drawing context: its backend hooks store steps, each with a copy of
 * the graphics state and an index into a shared list of clip stacks. replay walks those steps in
 * order, switches clips, and has paintStep draw each one directly or, when it has a shadow, into a
 * group sized by deviceExtent and finished by CGCairoContext::composite. Layers nest as groups, so
 * their begin and end steps must pair up. Images and text layouts are held by raw pointer, so
 * whatever owns them must outlive the replay.
 */
#pragma once
// One frame's drawing captured as the Cairo and Pango calls it comes to, and replayed straight
// into Cairo: the benchmarks compare the view layer's cost with that of the bare calls.
// Gradients are replayed as Cairo patterns; a shadow as the shape drawn into a group, its alpha
// blurred by the raster context's own routine and composited at its offset. The capture stops
// the program on what the replay does not issue (gradients padded on one side only), so a
// ratio never hides missing work.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include <cairo.h>
#include <pango/pangocairo.h>

#include "platform/coregraphics/CGCairoContext.hpp"
#include "platform/coregraphics/CGContext.hpp"

namespace cairo_replay {

enum class Op { fill, stroke, clear, text, image, gradient, beginLayer, endLayer };

// One frame as the Cairo and Pango calls it comes to: captured from the views' drawing.
class FrameCapture : public CGContext {
public:
    // Which fields count depends on kind; the others keep their defaults. The path is in device
    // space, while rect, text and gradient points are in the user space of state.ctm, except that
    // clear takes its rect in device space.
    struct Step {
        Op kind{};
        CGGState state{};
        CGPath path{};
        CGPathFillRule rule = CGPathFillRule::winding;
        CGRect rect{};
        CGTextRun text{};
        const CGImage* image = nullptr;  // kept alive by the views that drew it
        std::optional<CGGradient> gradient{};
        CGPoint start{}, end{};
        bool padded = false;  // the gradient's colours extend past both ends
        int clip = -1;  // index into clips
    };
    using CGContext::CGContext;
    std::vector<Step> steps;
    std::vector<CGClipStack> clips;

protected:
    // Nothing to record here: add reads the clip stack from the state when something is drawn.
    void backendClip(const CGPath&, CGPathFillRule) override {}
    void backendFill(const CGPath& p, CGPathFillRule rule) override { add({.kind = Op::fill, .path = p, .rule = rule}); }
    void backendStroke(const CGPath& p) override { add({.kind = Op::stroke, .path = p}); }
    void backendClear(const CGRect& r) override { add({.kind = Op::clear, .rect = r}); }
    void backendGradient(const CGGradient& g, CGPoint start, CGPoint end, CGGradientDrawingOptions o) override {
        const bool before = hasOption(o, CGGradientDrawingOptions::drawsBeforeStartLocation);
        const bool after = hasOption(o, CGGradientDrawingOptions::drawsAfterEndLocation);
        // Cairo's extend mode covers both ends of a gradient at once, so padding at just one end
        // has no equivalent in paintStep.
        if (before != after) unexpected();
        Step s{.kind = Op::gradient};
        s.gradient = g;
        s.start = start;
        s.end = end;
        s.padded = before;
        add(s);
    }
    void backendImage(const CGImage& image, const CGRect& rect) override {
        Step s{.kind = Op::image};
        s.rect = rect;
        s.image = &image;
        add(s);
    }
    void backendText(const CGTextRun& run) override {
        Step s{.kind = Op::text};
        s.text = run;
        add(s);
    }
    void backendBeginLayer(const CGGState& outer) override {
        Step s{.kind = Op::beginLayer};
        add(s);
        // add has stored the current state; the outer one replaces it because the group is
        // composited with the settings around the layer. The clip index stays as add found it.
        steps.back().state = outer;
    }
    void backendEndLayer(const CGGState& outer) override {
        Step s{.kind = Op::endLayer};
        add(s);
        steps.back().state = outer;
    }

private:
    static void unexpected() {
        std::fprintf(stderr, "cairo_replay: the views drew something the direct replay does not issue\n");
        std::abort();
    }
    void add(Step s) {
        s.state = state();
        if (!s.state.clips.empty()) {
            // Equal clip stacks share one entry: steps under A, B, A get indices 0, 1, 0 and clips
            // holds two stacks. That lets replay compare clips as integers. A step without a clip
            // keeps -1.
            for (std::size_t i = 0; i < clips.size() && s.clip < 0; ++i)
                if (clips[i] == s.state.clips) s.clip = int(i);
            if (s.clip < 0) {
                clips.push_back(s.state.clips);
                s.clip = int(clips.size() - 1);
            }
        }
        steps.push_back(std::move(s));
    }
};

inline void appendPath(cairo_t* cr, const CGPath& p) {
    // Any earlier path is dropped first. Cairo transforms points as they are added, so the caller
    // must set the matrix that fits the path's coordinates beforehand.
    cairo_new_path(cr);
    for (const auto& e : p.elements()) switch (e.type) {
        case CGPathElementType::moveToPoint: cairo_move_to(cr, e.points[0].x, e.points[0].y); break;
        case CGPathElementType::addLineToPoint: cairo_line_to(cr, e.points[0].x, e.points[0].y); break;
        case CGPathElementType::addQuadCurveToPoint: {
            double x0, y0;
            cairo_get_current_point(cr, &x0, &y0);
            CGPoint c = e.points[0], q = e.points[1];
            // Cairo has only cubic curves, so each control point is placed two thirds of the way
            // from an end point to the quadratic's control point. From (0,0) via (3,3) to (6,0),
            // they are (2,2) and (4,2).
            cairo_curve_to(cr, x0 + 2.0 / 3 * (c.x - x0), y0 + 2.0 / 3 * (c.y - y0), q.x + 2.0 / 3 * (c.x - q.x),
                           q.y + 2.0 / 3 * (c.y - q.y), q.x, q.y);
            break;
        }
        case CGPathElementType::addCurveToPoint:
            cairo_curve_to(cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x,
                           e.points[2].y);
            break;
        case CGPathElementType::closeSubpath: cairo_close_path(cr); break;
        }
}

inline void setMatrix(cairo_t* cr, const CGAffineTransform& t) {
    // Cairo's field order is xx, yx, xy, yy, x0, y0, which matches a, b, c, d, tx, ty one for one.
    // The matrix is replaced, not multiplied onto the current one.
    cairo_matrix_t m{t.a, t.b, t.c, t.d, t.tx, t.ty};
    cairo_set_matrix(cr, &m);
}

inline void source(cairo_t* cr, const CGColor& c, double alpha) {
    cairo_set_source_rgba(cr, std::clamp(c.red, 0.0, 1.0), std::clamp(c.green, 0.0, 1.0),
                          std::clamp(c.blue, 0.0, 1.0), std::clamp(c.alpha * alpha, 0.0, 1.0));
}

// The device-space box of a user-space one under the current matrix.
inline CGRect toDevice(cairo_t* cr, double x1, double y1, double x2, double y2) {
    double xs[4] = {x1, x2, x1, x2}, ys[4] = {y1, y1, y2, y2};
    double lx = 1e300, ly = 1e300, hx = -1e300, hy = -1e300;
    // All four corners are needed because the matrix may rotate: a 2 × 1 box at the origin turned
    // by 90° becomes a 1 × 2 box starting at x = -1.
    for (int i = 0; i < 4; ++i) {
        cairo_user_to_device(cr, &xs[i], &ys[i]);
        lx = std::min(lx, xs[i]);
        ly = std::min(ly, ys[i]);
        hx = std::max(hx, xs[i]);
        hy = std::max(hy, ys[i]);
    }
    return {lx, ly, hx - lx, hy - ly};
}

// One drawing step at `alpha` with the operator already set.
inline void paintStep(cairo_t* cr, const FrameCapture::Step& s, double alpha) {
    const CGGState& st = s.state;
    switch (s.kind) {
    case Op::fill: {
        cairo_identity_matrix(cr);
        appendPath(cr, s.path);
        cairo_set_fill_rule(cr, s.rule == CGPathFillRule::evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        source(cr, st.fillColor, alpha);
        CGCairoContext::fillUnderShape(cr);
        break;
    }
    case Op::stroke:
        cairo_identity_matrix(cr);
        appendPath(cr, s.path);
        // The path was added in device space and keeps its place. Only the pen is affected by the
        // matrix now set, so line width scales with the drawing's transform.
        setMatrix(cr, st.ctm);
        CGCairoContext::setStrokeStyle(cr, st);
        source(cr, st.strokeColor, alpha);
        cairo_stroke(cr);
        break;
    case Op::text:
        setMatrix(cr, st.ctm);
        cairo_move_to(cr, s.text.rect.minX(), s.text.rect.minY());
        source(cr, s.text.color, alpha);
        pango_cairo_show_layout(cr, static_cast<PangoLayout*>(s.text.layout));
        cairo_new_path(cr);
        break;
    case Op::image:
        setMatrix(cr, st.ctm);
        // A Cairo clip can only shrink, so the save lets the restore below remove this one,
        // together with the translation and scale.
        cairo_save(cr);
        cairo_rectangle(cr, s.rect.minX(), s.rect.minY(), s.rect.width(), s.rect.height());
        cairo_clip(cr);
        cairo_translate(cr, s.rect.minX(), s.rect.minY());
        // Maps image pixels onto the rect: an image 200 wide in a rect 100 wide is scaled by 0.5.
        cairo_scale(cr, s.rect.width() / s.image->width(), s.rect.height() / s.image->height());
        cairo_set_source_surface(cr, s.image->surface(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint_with_alpha(cr, std::clamp(alpha, 0.0, 1.0));
        cairo_restore(cr);
        break;
    case Op::gradient: {
        cairo_pattern_t* pat = cairo_pattern_create_linear(s.start.x, s.start.y, s.end.x, s.end.y);
        for (const auto& stop : s.gradient->stops())
            cairo_pattern_add_color_stop_rgba(pat, std::clamp(stop.location, 0.0, 1.0),
                                              std::clamp(stop.color.red, 0.0, 1.0), std::clamp(stop.color.green, 0.0, 1.0),
                                              std::clamp(stop.color.blue, 0.0, 1.0), std::clamp(stop.color.alpha, 0.0, 1.0));
        cairo_pattern_set_extend(pat, s.padded ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
        // A pattern is fixed to the user space in force when it becomes the source, so the matrix
        // must be set before cairo_set_source. The paint then fills the whole clip.
        setMatrix(cr, st.ctm);
        cairo_set_source(cr, pat);
        cairo_paint_with_alpha(cr, std::clamp(alpha, 0.0, 1.0));
        cairo_pattern_destroy(pat);
        break;
    }
    default: break;
    }
}

// Where a step draws, in device pixels: what its shadow's group needs to hold.
inline CGRect deviceExtent(cairo_t* cr, const FrameCapture::Step& s) {
    const CGGState& st = s.state;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    switch (s.kind) {
    case Op::fill:
        cairo_identity_matrix(cr);
        appendPath(cr, s.path);
        cairo_fill_extents(cr, &x1, &y1, &x2, &y2);
        cairo_new_path(cr);
        return {x1, y1, x2 - x1, y2 - y1};
    case Op::stroke:
        cairo_identity_matrix(cr);
        appendPath(cr, s.path);
        setMatrix(cr, st.ctm);
        CGCairoContext::setStrokeStyle(cr, st);
        cairo_stroke_extents(cr, &x1, &y1, &x2, &y2);
        cairo_new_path(cr);
        return toDevice(cr, x1, y1, x2, y2);
    case Op::text: {
        int w = 0, h = 0;
        pango_layout_get_size(static_cast<PangoLayout*>(s.text.layout), &w, &h);
        setMatrix(cr, st.ctm);
        const CGRect& r = s.text.rect;
        // Text may overflow its rect, so the larger size wins. Pango counts in 1/1024 units: a
        // layout 51200 wide is 50 units, which beats a rect of 40.
        return toDevice(cr, r.minX(), r.minY(), r.minX() + std::max(r.width(), w / double(PANGO_SCALE)),
                        r.minY() + std::max(r.height(), h / double(PANGO_SCALE)));
    }
    case Op::image:
        setMatrix(cr, st.ctm);
        return toDevice(cr, s.rect.minX(), s.rect.minY(), s.rect.maxX(), s.rect.maxY());
    default:
        // Gradients and finished layers have no outline of their own, so they extend as far as the
        // clip.
        cairo_identity_matrix(cr);
        cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
        return {x1, y1, x2 - x1, y2 - y1};
    }
}

// The captured frame issued straight to Cairo and Pango: whole-window clear, then each step under
// its clip (applied again only when it changes).
inline void replay(cairo_t* cr, const FrameCapture& f, int pixelsWide, int pixelsHigh) {
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, 0, 0, pixelsWide, pixelsHigh);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    std::vector<int> applied{-1};  // the clip in force, per open group
    auto clipTo = [&](int clip) {
        if (applied.back() == clip) return;
        // Each non-negative entry in applied stands for one open cairo_save. Restoring it removes
        // the old clip before the next is set, as clips would otherwise intersect.
        if (applied.back() >= 0) cairo_restore(cr);
        applied.back() = clip;
        if (clip < 0) return;
        cairo_save(cr);
        cairo_identity_matrix(cr);
        for (const auto& p : f.clips[std::size_t(clip)]) {
            appendPath(cr, p);
            cairo_clip(cr);
        }
    };
    for (const auto& s : f.steps) {
        clipTo(s.clip);
        const CGGState& st = s.state;
        switch (s.kind) {
        case Op::stroke:
            if (st.lineWidth <= 0) break;
            [[fallthrough]];
        case Op::fill:
        case Op::text:
        case Op::image:
        case Op::gradient:
            if (!st.shadow) {
                cairo_set_operator(cr, CGCairoContext::cairoOperator(st.blendMode));
                paintStep(cr, s, st.alpha);
                cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            } else {
                // The shape into a group of its own (no larger than the clip lets through), then
                // its shadow and itself.
                double cx1 = 0, cy1 = 0, cx2 = 0, cy2 = 0;
                cairo_identity_matrix(cr);
                cairo_clip_extents(cr, &cx1, &cy1, &cx2, &cy2);
                // Two pixels are added on each side before rounding outwards: an extent from 10.3
                // to 20.6 becomes 8 to 23, leaving room for soft edges.
                const CGRect e = deviceExtent(cr, s)
                                     .insetBy(-2, -2)
                                     .integral()
                                     .intersection(CGRect(cx1, cy1, cx2 - cx1, cy2 - cy1).integral());
                if (e.isEmpty()) break;
                cairo_save(cr);
                cairo_identity_matrix(cr);
                cairo_rectangle(cr, e.minX(), e.minY(), e.width(), e.height());
                cairo_clip(cr);
                cairo_push_group(cr);
                // Drawn at full alpha, because composite receives the state with its alpha and
                // shadow.
                paintStep(cr, s, 1.0);
                cairo_pattern_t* group = cairo_pop_group(cr);
                cairo_restore(cr);  // the shadow reaches past the shape's box
                cairo_identity_matrix(cr);
                cairo_set_source(cr, group);
                // The context holds its own reference to the source, so the group stays valid for
                // composite.
                cairo_pattern_destroy(group);
                CGCairoContext::composite(cr, st, e, pixelsWide, pixelsHigh);
            }
            break;
        case Op::clear:
            cairo_identity_matrix(cr);
            cairo_rectangle(cr, s.rect.minX(), s.rect.minY(), s.rect.width(), s.rect.height());
            cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
            cairo_fill(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            break;
        case Op::beginLayer:
            cairo_identity_matrix(cr);
            cairo_push_group(cr);
            // The new group starts with no clip of its own applied, while the outer entry stays
            // below it for the steps after the layer.
            applied.push_back(-1);
            break;
        case Op::endLayer:
            // The group's own clip save must be undone before the pop, since Cairo requires saves
            // and restores to balance inside a group.
            if (applied.back() >= 0) cairo_restore(cr);
            applied.pop_back();
            cairo_pop_group_to_source(cr);
            CGCairoContext::composite(cr, st, deviceExtent(cr, s), pixelsWide, pixelsHigh);
            break;
        }
    }
    // Undoes the clip still in force after the last step, so that the final restore matches the
    // save at the top.
    while (!applied.empty()) {
        if (applied.back() >= 0) cairo_restore(cr);
        applied.pop_back();
    }
    cairo_restore(cr);
}

}  // namespace cairo_replay
