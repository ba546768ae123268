// A 1024 × 768 screen of 20 knobs, 10 sliders and 10 titled buttons redrawn headless on the frame
// clock, at scale 1 and 2. Each run also replays the Cairo and Pango calls of one such frame
// directly (captured once from the same views), so the view layer's cost shows as a ratio.
// Counters: ms_per_frame, direct_ms_per_frame, ratio (aims: under 16 ms, at most 1.5).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <cairo.h>
#include <pango/pangocairo.h>

#include "brindle/ui/BRButton.hpp"
#include "brindle/ui/BRRotaryKnob.hpp"
#include "brindle/ui/BRSlider.hpp"
#include "brindle/ui/BRStylist.hpp"
#include "platform/coregraphics/CGCairoContext.hpp"
#include "platform/foundation/DispatchClock.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/uikit/UIWindow.hpp"

namespace {

constexpr CGSize kScreen{1024, 768};

struct Screen {
    std::shared_ptr<UIWindow> window;
    std::vector<std::shared_ptr<UIView>> controls;
};

Screen makeScreen(CGFloat scale) {
    Screen s;
    s.window = std::make_shared<UIWindow>(CGRect{{0, 0}, kScreen}, scale);
    s.window->setBackgroundColor(BRStylist::sharedInstance().bgColor());
    s.window->makeKeyAndVisible();
    auto noop = [](double) {};
    for (int i = 0; i < 20; ++i) {
        CGRect f{10 + (i % 5) * 135.0, 10 + (i / 5) * 135.0, 130, 130};
        auto knob = std::make_shared<BRRotaryKnob>("Knob " + std::to_string(i + 1), i / 19.0,
                                                   ClosedRange<double>{0, 1}, 1, "%0.2f",
                                                   BRStylist::sharedInstance().nextColor(), f, noop);
        s.controls.push_back(knob);
    }
    for (int i = 0; i < 10; ++i) {
        CGRect f{700, 10 + i * 58.0, 310, 54};
        auto slider = std::make_shared<BRSlider>("Slider " + std::to_string(i + 1), i / 9.0,
                                                 ClosedRange<double>{0, 1}, 1, "%0.3f",
                                                 BRStylist::sharedInstance().nextColor(), f, noop);
        slider->setFontSize(16);
        if (i % 2) slider->sliderStyle = BRSliderStyle::roundIndicator;
        s.controls.push_back(slider);
    }
    for (int i = 0; i < 10; ++i) {
        CGRect f{10 + i * 100.0, 700, 92, 44};
        auto button = std::make_shared<BRButton>("Title " + std::to_string(i + 1),
                                                 BRStylist::sharedInstance().nextColor(), f, [](BRButton&) {});
        button->setFont(UIFont::boldSystemFont(16));
        if (i % 2) button->setStyle(BRButtonStyle::round);
        s.controls.push_back(button);
    }
    for (auto& c : s.controls) s.window->addSubview(c);
    return s;
}

enum class Op { fill, stroke, clear, text, beginLayer, endLayer };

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
        int clip = -1;  // index into clips
    };
    using CGContext::CGContext;
    std::vector<Step> steps;
    std::vector<std::vector<CGPath>> clips;

protected:
    void backendClip(const CGPath&, CGPathFillRule) override {}
    void backendFill(const CGPath& p, CGPathFillRule rule) override { add({Op::fill, {}, p, rule}); }
    void backendStroke(const CGPath& p) override { add({Op::stroke, {}, p}); }
    void backendClear(const CGRect& r) override { add({Op::clear, {}, {}, {}, r}); }
    void backendGradient(const CGGradient&, CGPoint, CGPoint, CGGradientDrawingOptions) override { unexpected(); }
    void backendImage(const CGImage&, const CGRect&) override { unexpected(); }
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
    static void unexpected() {
        std::fprintf(stderr, "UIRedraw_bench: the controls drew something the direct replay does not issue\n");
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

void appendPath(cairo_t* cr, const CGPath& p) {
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

void setMatrix(cairo_t* cr, const CGAffineTransform& t) {
    cairo_matrix_t m{t.a, t.b, t.c, t.d, t.tx, t.ty};
    cairo_set_matrix(cr, &m);
}

void source(cairo_t* cr, const CGColor& c, double alpha) {
    cairo_set_source_rgba(cr, std::clamp(c.red, 0.0, 1.0), std::clamp(c.green, 0.0, 1.0),
                          std::clamp(c.blue, 0.0, 1.0), std::clamp(c.alpha * alpha, 0.0, 1.0));
}

// The captured frame issued straight to Cairo and Pango: whole-window clear, then each step under
// its clip (applied again only when it changes).
void replay(cairo_t* cr, const FrameCapture& f, int pixelsWide, int pixelsHigh) {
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

void UIRedraw(benchmark::State& state) {
    const CGFloat scale = CGFloat(state.range(0));
    BRStylist::sharedInstance().resetForTesting();
    TestClock clock(100);
    Screen screen = makeScreen(scale);
    RunLoop::main().runFor(0.1);  // the first frames: layout, caches

    const std::size_t before = screen.window->frameCount();
    auto began = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (auto& c : screen.controls) c->setNeedsDisplay();
        clock.advance(1.0 / 60);
        RunLoop::main().runUntilIdle();  // the frame clock's frame
    }
    const auto frames = state.iterations();
    double framework =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count() / double(frames);
    if (screen.window->frameCount() - before != std::size_t(frames)) state.SkipWithError("a frame was not drawn");

    // The same frame's calls, issued directly, as many times (within a second or so).
    FrameCapture capture(kScreen, scale);
    capture.saveGState();
    capture.clip(CGRect{{0, 0}, kScreen});
    screen.window->drawHierarchy(capture);
    capture.restoreGState();
    CGCairoContext target(kScreen, scale);
    cairo_t* cr = target.cairo();
    const int w = target.pixelWidth(), h = target.pixelHeight();
    const auto n = std::min<benchmark::IterationCount>(frames, 300);
    auto start = std::chrono::steady_clock::now();
    for (benchmark::IterationCount i = 0; i < n; ++i) {
        replay(cr, capture, w, h);
        cairo_surface_flush(target.surface());
    }
    double direct = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / n;

    state.counters["ms_per_frame"] = framework;
    state.counters["direct_ms_per_frame"] = direct;
    state.counters["ratio"] = framework / direct;
    state.counters["calls"] = double(capture.steps.size());
}
BENCHMARK(UIRedraw)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
