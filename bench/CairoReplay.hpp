#pragma once
// One frame's drawing captured as the Cairo and Pango calls it comes to, and replayed straight
// into Cairo: the benchmarks compare the view layer's cost with that of the bare calls.
// The capture stops the program on what the replay does not issue (gradients, shadows, blend
// modes), so a ratio never hides missing work; a `tolerant` capture counts them in `skipped`
// instead (the direct replay then does less than the views, so its ratio is an upper bound).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <cairo.h>
#include <pango/pangocairo.h>

#include "platform/coregraphics/CGContext.hpp"

namespace cairo_replay {

enum class Op { fill, stroke, clear, text, image, beginLayer, endLayer };

// One frame as the Cairo and Pango calls it comes to: captured from the views' drawing.
class FrameCapture : public CGContext {
public:
    struct Step {
        Op kind;
        CGGState state;
        CGPath path;
        CGPathFillRule rule = CGPathFillRule::winding;
        CGRect rect;
        CGTextRun text;
        const CGImage* image = nullptr;  // kept alive by the views that drew it
        int clip = -1;  // index into clips
    };
    using CGContext::CGContext;
    std::vector<Step> steps;
    std::vector<std::vector<CGPath>> clips;
    bool tolerant = false;
    int skipped = 0;

protected:
    void backendClip(const CGPath&, CGPathFillRule) override {}
    void backendFill(const CGPath& p, CGPathFillRule rule) override { add({Op::fill, {}, p, rule}); }
    void backendStroke(const CGPath& p) override { add({Op::stroke, {}, p}); }
    void backendClear(const CGRect& r) override { add({Op::clear, {}, {}, {}, r}); }
    void backendGradient(const CGGradient&, CGPoint, CGPoint, CGGradientDrawingOptions) override { unexpected(); }
    void backendImage(const CGImage& image, const CGRect& rect) override {
        Step s{Op::image};
        s.rect = rect;
        s.image = &image;
        add(s);
    }
    void backendText(const CGTextRun& run) override {
        Step s{Op::text};
        s.text = run;
        add(s);
    }
    void backendBeginLayer(const CGGState& outer) override {
        Step s{Op::beginLayer};
        add(s);
        steps.back().state = outer;
    }
    void backendEndLayer(const CGGState& outer) override {
        Step s{Op::endLayer};
        add(s);
        steps.back().state = outer;
    }

private:
    void unexpected() {
        if (tolerant) {
            ++skipped;
            return;
        }
        std::fprintf(stderr, "cairo_replay: the views drew something the direct replay does not issue\n");
        std::abort();
    }
    void add(Step s) {
        s.state = state();
        if (s.state.shadow || s.state.blendMode != CGBlendMode::normal) unexpected();
        if (!s.state.clips.empty()) {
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
    cairo_new_path(cr);
    for (const auto& e : p.elements()) switch (e.type) {
        case CGPathElementType::moveToPoint: cairo_move_to(cr, e.points[0].x, e.points[0].y); break;
        case CGPathElementType::addLineToPoint: cairo_line_to(cr, e.points[0].x, e.points[0].y); break;
        case CGPathElementType::addQuadCurveToPoint: {
            double x0, y0;
            cairo_get_current_point(cr, &x0, &y0);
            CGPoint c = e.points[0], q = e.points[1];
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
    cairo_matrix_t m{t.a, t.b, t.c, t.d, t.tx, t.ty};
    cairo_set_matrix(cr, &m);
}

inline void source(cairo_t* cr, const CGColor& c, double alpha) {
    cairo_set_source_rgba(cr, std::clamp(c.red, 0.0, 1.0), std::clamp(c.green, 0.0, 1.0),
                          std::clamp(c.blue, 0.0, 1.0), std::clamp(c.alpha * alpha, 0.0, 1.0));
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
        case Op::fill:
            cairo_identity_matrix(cr);
            appendPath(cr, s.path);
            cairo_set_fill_rule(cr, s.rule == CGPathFillRule::evenOdd ? CAIRO_FILL_RULE_EVEN_ODD
                                                                      : CAIRO_FILL_RULE_WINDING);
            source(cr, st.fillColor, st.alpha);
            cairo_fill(cr);
            break;
        case Op::stroke:
            if (st.lineWidth <= 0) break;
            cairo_identity_matrix(cr);
            appendPath(cr, s.path);
            setMatrix(cr, st.ctm);
            cairo_set_line_width(cr, st.lineWidth);
            cairo_set_line_cap(cr, st.lineCap == CGLineCap::round    ? CAIRO_LINE_CAP_ROUND
                                   : st.lineCap == CGLineCap::square ? CAIRO_LINE_CAP_SQUARE
                                                                     : CAIRO_LINE_CAP_BUTT);
            cairo_set_line_join(cr, st.lineJoin == CGLineJoin::round   ? CAIRO_LINE_JOIN_ROUND
                                    : st.lineJoin == CGLineJoin::bevel ? CAIRO_LINE_JOIN_BEVEL
                                                                       : CAIRO_LINE_JOIN_MITER);
            cairo_set_miter_limit(cr, st.miterLimit);
            source(cr, st.strokeColor, st.alpha);
            cairo_stroke(cr);
            break;
        case Op::clear:
            cairo_identity_matrix(cr);
            cairo_rectangle(cr, s.rect.minX(), s.rect.minY(), s.rect.width(), s.rect.height());
            cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
            cairo_fill(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            break;
        case Op::text:
            setMatrix(cr, st.ctm);
            cairo_move_to(cr, s.text.rect.minX(), s.text.rect.minY());
            source(cr, s.text.color, st.alpha);
            pango_cairo_show_layout(cr, static_cast<PangoLayout*>(s.text.layout));
            cairo_new_path(cr);
            break;
        case Op::image:
            setMatrix(cr, st.ctm);
            cairo_save(cr);
            cairo_rectangle(cr, s.rect.minX(), s.rect.minY(), s.rect.width(), s.rect.height());
            cairo_clip(cr);
            cairo_translate(cr, s.rect.minX(), s.rect.minY());
            cairo_scale(cr, s.rect.width() / s.image->width(), s.rect.height() / s.image->height());
            cairo_set_source_surface(cr, s.image->surface(), 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
            cairo_paint_with_alpha(cr, std::clamp(st.alpha, 0.0, 1.0));
            cairo_restore(cr);
            break;
        case Op::beginLayer:
            cairo_push_group(cr);
            applied.push_back(-1);
            break;
        case Op::endLayer:
            if (applied.back() >= 0) cairo_restore(cr);
            applied.pop_back();
            cairo_pop_group_to_source(cr);
            cairo_identity_matrix(cr);
            cairo_paint_with_alpha(cr, st.alpha);
            break;
        }
    }
    while (!applied.empty()) {
        if (applied.back() >= 0) cairo_restore(cr);
        applied.pop_back();
    }
    cairo_restore(cr);
}


}  // namespace cairo_replay
