/*
 * Draws a CGContext's fills, strokes, gradients, images, text and layers onto a Cairo image
 * surface. Paths arrive in device pixels, while gradients, images and text are placed through the
 * state's transform. The drawing hooks hand a paint callback to `painted`, which either runs it
 * directly on the target or, for a shadow, collects it in a group and passes that to `composite`.
 * Layers end in `composite` too, so shadow, alpha and blend mode are applied there once to the
 * finished group. The hooks share one cairo_t and set the matrix they need themselves, because
 * earlier calls may leave another one in place.
 */
#include "platform/coregraphics/CGCairoContext.hpp"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {
// Replaces the current path. Points go through the matrix in force, so callers set the identity
// first to keep device coordinates unchanged.
void appendPath(cairo_t* cr, const CGPath& p) {
    cairo_new_path(cr);
    for (const auto& e : p.elements()) {
        switch (e.type) {
        case CGPathElementType::moveToPoint: cairo_move_to(cr, e.points[0].x, e.points[0].y); break;
        case CGPathElementType::addLineToPoint: cairo_line_to(cr, e.points[0].x, e.points[0].y); break;
        case CGPathElementType::addQuadCurveToPoint: {
            double x0, y0;
            cairo_get_current_point(cr, &x0, &y0);
            const CGPoint c = e.points[0], q = e.points[1];
            // Cairo has only cubic curves, so the quadratic is raised a degree: each control point
            // lies two thirds of the way from an end to c. With x0 = 0, c.x = 3 and q.x = 6 they
            // fall at 2 and 4.
            cairo_curve_to(cr, x0 + 2.0 / 3.0 * (c.x - x0), y0 + 2.0 / 3.0 * (c.y - y0), q.x + 2.0 / 3.0 * (c.x - q.x),
                           q.y + 2.0 / 3.0 * (c.y - q.y), q.x, q.y);
            break;
        }
        case CGPathElementType::addCurveToPoint:
            cairo_curve_to(cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x, e.points[2].y);
            break;
        case CGPathElementType::closeSubpath: cairo_close_path(cr); break;
        }
    }
}

}  // namespace

void CGCairoContext::setStrokeStyle(cairo_t* cr, const CGGState& st) {
    // Cairo measures the width in the user space in force when the stroke is made, so the
    // transform set by the caller scales and skews the pen.
    cairo_set_line_width(cr, st.lineWidth);
    cairo_set_line_cap(cr, st.lineCap == CGLineCap::round    ? CAIRO_LINE_CAP_ROUND
                           : st.lineCap == CGLineCap::square ? CAIRO_LINE_CAP_SQUARE
                                                             : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, st.lineJoin == CGLineJoin::round   ? CAIRO_LINE_JOIN_ROUND
                            : st.lineJoin == CGLineJoin::bevel ? CAIRO_LINE_JOIN_BEVEL
                                                               : CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(cr, st.miterLimit);
}

// The switch has no default, so a compiler can warn when a new blend mode lacks a case; a value
// outside the enum falls through to OVER.
cairo_operator_t CGCairoContext::cairoOperator(CGBlendMode m) {
    switch (m) {
    case CGBlendMode::normal: return CAIRO_OPERATOR_OVER;
    case CGBlendMode::multiply: return CAIRO_OPERATOR_MULTIPLY;
    case CGBlendMode::screen: return CAIRO_OPERATOR_SCREEN;
    case CGBlendMode::overlay: return CAIRO_OPERATOR_OVERLAY;
    case CGBlendMode::darken: return CAIRO_OPERATOR_DARKEN;
    case CGBlendMode::lighten: return CAIRO_OPERATOR_LIGHTEN;
    case CGBlendMode::colorDodge: return CAIRO_OPERATOR_COLOR_DODGE;
    case CGBlendMode::colorBurn: return CAIRO_OPERATOR_COLOR_BURN;
    case CGBlendMode::softLight: return CAIRO_OPERATOR_SOFT_LIGHT;
    case CGBlendMode::hardLight: return CAIRO_OPERATOR_HARD_LIGHT;
    case CGBlendMode::difference: return CAIRO_OPERATOR_DIFFERENCE;
    case CGBlendMode::exclusion: return CAIRO_OPERATOR_EXCLUSION;
    case CGBlendMode::hue: return CAIRO_OPERATOR_HSL_HUE;
    case CGBlendMode::saturation: return CAIRO_OPERATOR_HSL_SATURATION;
    case CGBlendMode::color: return CAIRO_OPERATOR_HSL_COLOR;
    case CGBlendMode::luminosity: return CAIRO_OPERATOR_HSL_LUMINOSITY;
    case CGBlendMode::clear: return CAIRO_OPERATOR_CLEAR;
    case CGBlendMode::copy: return CAIRO_OPERATOR_SOURCE;
    case CGBlendMode::sourceIn: return CAIRO_OPERATOR_IN;
    case CGBlendMode::sourceOut: return CAIRO_OPERATOR_OUT;
    case CGBlendMode::sourceAtop: return CAIRO_OPERATOR_ATOP;
    case CGBlendMode::destinationOver: return CAIRO_OPERATOR_DEST_OVER;
    case CGBlendMode::destinationIn: return CAIRO_OPERATOR_DEST_IN;
    case CGBlendMode::destinationOut: return CAIRO_OPERATOR_DEST_OUT;
    case CGBlendMode::destinationAtop: return CAIRO_OPERATOR_DEST_ATOP;
    case CGBlendMode::xOR: return CAIRO_OPERATOR_XOR;
    // Shares Cairo's MULTIPLY with the multiply mode; Cairo has no operator of this name.
    case CGBlendMode::plusDarker: return CAIRO_OPERATOR_MULTIPLY;
    case CGBlendMode::plusLighter: return CAIRO_OPERATOR_ADD;
    }
    return CAIRO_OPERATOR_OVER;
}

namespace {
void setMatrix(cairo_t* cr, const CGAffineTransform& t) {
    cairo_matrix_t m{t.a, t.b, t.c, t.d, t.tx, t.ty};
    cairo_set_matrix(cr, &m);
}

double clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

void setColor(cairo_t* cr, const CGColor& c, double alpha) {
    // The colour's own alpha and the drawing alpha are each clamped before they multiply: 0.5 and
    // 0.5 give 0.25.
    cairo_set_source_rgba(cr, clamp01(c.red), clamp01(c.green), clamp01(c.blue), clamp01(c.alpha) * clamp01(alpha));
}

// A shadow's blur as a box radius in device pixels, and the margin its alpha plane needs around
// the shape.
int shadowBlurRadius(CGFloat blur) {
    // Three box passes of radius r have a variance of r² + r; solving that for sigma² gives this
    // radius, rounded to nearest. A blur of 10 has sigma 5, (sqrt(101) - 1) / 2 = 4.52, so r = 5.
    const double sigma = blur / 2;
    return sigma < 0.5 ? 0 : int(std::floor((std::sqrt(4 * sigma * sigma + 1) - 1) / 2 + 0.5));
}
// Each of the three passes spreads alpha by r pixels, and one more is kept spare: radius 5 needs
// 16.
int shadowPadding(int radius) { return 3 * radius + 1; }

// Three box passes of radius r over an 8-bit alpha plane, each horizontal then vertical, every
// mean rounded to nearest. `Divide` turns a window's sum into its mean.
template <class Divide>
void boxPasses(unsigned char* data, int w, int h, int stride, int r, Divide divide) {
    // Kept between calls: a frame blurs several shadows of much the same size.
    static thread_local std::vector<unsigned char> padded, source;
    static thread_local std::vector<std::uint32_t> sums;
    const std::size_t win = std::size_t(2 * r + 1);
    // The buffers only grow, so they can be longer than this call needs and hold old values; sizes
    // below come from w, h and win, not from size().
    if (padded.size() < std::size_t(w) + win) padded.assign(std::size_t(w) + win, 0);
    if (source.size() < std::size_t(w) * std::size_t(h)) source.resize(std::size_t(w) * std::size_t(h));
    if (sums.size() < std::size_t(w)) sums.resize(std::size_t(w));
    // Clears just the margins, which an earlier call with another width or radius may have filled;
    // the middle is overwritten by each row.
    std::fill(padded.begin(), padded.begin() + r, 0);
    std::fill(padded.begin() + r + w, padded.begin() + std::ptrdiff_t(std::size_t(w) + win), 0);
    for (int pass = 0; pass < 3; ++pass) {
        // A row between r zeros on each side, so the running sum needs no edge tests.
        for (int y = 0; y < h; ++y) {
            unsigned char* row = data + y * stride;
            std::copy(row, row + w, padded.begin() + r);
            const unsigned char* p = padded.data();
            std::uint32_t sum = 0;
            // Starts with the first 2r entries; the loop adds the last one before dividing. With r
            // = 1 and a row of 9, 9, 9 the sums are 18, 27, 18 and the means 6, 9, 6.
            for (std::size_t i = 0; i + 1 < win; ++i) sum += p[i];
            for (int x = 0; x < w; ++x) {
                sum += p[std::size_t(x) + win - 1];
                row[x] = divide(sum);
                sum -= p[x];
            }
        }
        // The vertical pass walks rows, not columns: a running sum per column over a copy.
        for (int y = 0; y < h; ++y) std::copy(data + y * stride, data + y * stride + w, source.begin() + size_t(y) * w);
        std::uint32_t* sum = sums.data();
        std::fill(sum, sum + w, 0u);
        // Preloads the window of row 0, which reaches rows 0 to r; rows above the plane count as
        // zero.
        for (int y = 0; y <= r && y < h; ++y) {
            const unsigned char* in = source.data() + size_t(y) * w;
            for (int x = 0; x < w; ++x) sum[x] += in[x];
        }
        for (int y = 0; y < h; ++y) {
            unsigned char* out = data + y * stride;
            for (int x = 0; x < w; ++x) out[x] = divide(sum[x]);
            // Moves the window from row y to y + 1: the row entering below is added and the one
            // leaving above is taken off. Rows outside the plane give null and change nothing.
            const int add = y + r + 1, sub = y - r;
            const unsigned char* in = add < h ? source.data() + size_t(add) * w : nullptr;
            const unsigned char* old = sub >= 0 ? source.data() + size_t(sub) * w : nullptr;
            if (in && old)
                for (int x = 0; x < w; ++x) sum[x] += std::uint32_t(in[x]) - std::uint32_t(old[x]);
            else if (in)
                for (int x = 0; x < w; ++x) sum[x] += in[x];
            else if (old)
                for (int x = 0; x < w; ++x) sum[x] -= old[x];
        }
    }
}

// The shadow's blur, in place on its alpha plane.
void blurShadowAlpha(unsigned char* data, int w, int h, int stride, int r) {
    if (r <= 0 || w <= 0 || h <= 0) return;
    const std::uint32_t win = std::uint32_t(2 * r + 1), half = win / 2;
    // (sum + win / 2) / win. A sum stays below 256 · win, so multiplying by 2^20 / win rounded up
    // and shifting is exact while 256 · win² ≤ 2^20, and stays within 32 bits.
    if (256 * win * win <= (1u << 20)) {
        // With win = 3, m is 349526; a sum of 18 gives (18 + 1) * 349526 >> 20 = 6. The limit
        // admits windows up to 63, that is radii up to 31.
        const std::uint32_t m = ((1u << 20) + win - 1) / win;
        boxPasses(data, w, h, stride, r, [=](std::uint32_t s) { return (unsigned char)(((s + half) * m) >> 20); });
        return;
    }
    static thread_local std::vector<unsigned char> mean;
    // Larger radii look the mean up, with one entry for each sum from 0 to 255 * win. The size
    // alone identifies the window, so the table is rebuilt only when the radius changes.
    if (mean.size() != 255 * win + 1) {
        mean.resize(255 * win + 1);
        for (std::size_t s = 0; s < mean.size(); ++s) mean[s] = (unsigned char)((s + half) / win);
    }
    const unsigned char* table = mean.data();
    boxPasses(data, w, h, stride, r, [table](std::uint32_t s) { return table[s]; });
}
}  // namespace

// Pixel sizes are rounded up so a fractional edge still has a pixel: a width of 33.3 at scale 2
// gives 67.
CGCairoContext::CGCairoContext(CGSize size, CGFloat scale)
    : CGContext(size, scale),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(std::ceil(size.width * scale)),
                                          int(std::ceil(size.height * scale)))),
      cr_(cairo_create(surface_)) {}

// Draws onto the caller's surface and takes a reference of its own, so both constructors leave one
// for the destructor to release. The size queries below are for image surfaces.
CGCairoContext::CGCairoContext(cairo_surface_t* surface, CGSize size, CGFloat scale)
    : CGContext(size, scale), surface_(cairo_surface_reference(surface)), cr_(cairo_create(surface_)) {}

CGCairoContext::~CGCairoContext() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

int CGCairoContext::pixelWidth() const { return cairo_image_surface_get_width(surface_); }
int CGCairoContext::pixelHeight() const { return cairo_image_surface_get_height(surface_); }

// Gives the pixel as ARGB with the colour no longer multiplied by alpha, and 0 outside the
// surface.
std::uint32_t CGCairoContext::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight()) return 0;
    // Pending drawing must reach memory before the bytes are read directly.
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    std::uint32_t p = *reinterpret_cast<const std::uint32_t*>(data + y * cairo_image_surface_get_stride(surface_) + x * 4);
    std::uint32_t a = p >> 24;
    if (a == 0) return 0;
    // Rounded division that undoes Cairo's premultiplication: alpha 128 with a stored 64 gives (64
    // * 255 + 64) / 128 = 128. Zero alpha has already returned, so the divisor is not 0.
    auto un = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
    return (a << 24) | (un((p >> 16) & 255) << 16) | (un((p >> 8) & 255) << 8) | un(p & 255);
}

std::shared_ptr<CGImage> CGCairoContext::makeImage() const {
    cairo_surface_flush(surface_);
    // The image gets its own pixels, so later drawing in this context does not change it.
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth(), pixelHeight());
    cairo_t* c = cairo_create(copy);
    cairo_set_source_surface(c, surface_, 0, 0);
    cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
    cairo_paint(c);
    cairo_destroy(c);
    auto image = std::make_shared<CGImage>(copy);
    cairo_surface_destroy(copy);
    return image;
}

bool CGCairoContext::writePNG(const std::string& path) const {
    cairo_surface_flush(surface_);
    return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

// Also saves Cairo's clip, which is how a clip set by backendClip is undone: a clip can only
// shrink until the matching restore.
void CGCairoContext::backendSave() { cairo_save(cr_); }
void CGCairoContext::backendRestore() { cairo_restore(cr_); }

void CGCairoContext::backendClip(const CGPath& devicePath, CGPathFillRule rule) {
    cairo_identity_matrix(cr_);
    appendPath(cr_, devicePath);
    cairo_set_fill_rule(cr_, rule == CGPathFillRule::evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_clip(cr_);
}

// Paints `paint(alpha)` under the current alpha, blend mode and shadow. Without a shadow it
// paints straight onto the target; with one the drawing is taken into a group (limited to
// `deviceExtent`), its blurred alpha is painted offset in the shadow colour, then the group.
template <class Paint>
void CGCairoContext::painted(const CGRect& deviceExtent, Paint&& paint) {
    const CGGState& st = state();
    if (!st.shadow) {
        cairo_set_operator(cr_, cairoOperator(st.blendMode));
        paint(st.alpha);
        // Back to OVER, because later drawing that sets no operator relies on it, such as the
        // paint into a shadow's group below.
        cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
        return;
    }
    // The group holds only what the clip lets through: a smaller plane to blur, the same pixels.
    CGRect e = deviceExtent.insetBy(-2, -2).integral();
    if (st.clipBox) e = e.intersection(st.clipBox->integral());
    if (e.isNull() || e.isEmpty()) return;
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    // This clip bounds the group Cairo allocates at the push, and the identity matrix keeps the
    // popped pattern in device pixels.
    cairo_rectangle(cr_, e.minX(), e.minY(), e.width(), e.height());
    cairo_clip(cr_);
    cairo_push_group(cr_);
    // Full alpha here, since `composite` applies the state's alpha afterwards; passing 0.5 would
    // make it count twice, as 0.25.
    paint(1.0);
    cairo_pop_group_to_source(cr_);
    // The restore below drops the source along with the saved state, so the group is held by a
    // reference across it. The restore also lifts the extent clip, letting the shadow reach past
    // the shape.
    cairo_pattern_t* group = cairo_pattern_reference(cairo_get_source(cr_));
    cairo_restore(cr_);
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    cairo_set_source(cr_, group);
    cairo_pattern_destroy(group);
    compositeGroup(st, e);
    cairo_restore(cr_);
}

void CGCairoContext::compositeGroup(const CGGState& st, const CGRect& deviceExtent) {
    composite(cr_, st, deviceExtent, pixelWidth(), pixelHeight());
}

// The source (a group, identity matrix) with `st`'s alpha, shadow and blend mode.
void CGCairoContext::composite(cairo_t* cr, const CGGState& st, const CGRect& deviceExtent, int pixelsWide,
                               int pixelsHigh) {
    // Kept because setColor replaces the source before the group itself is painted.
    cairo_pattern_t* group = cairo_pattern_reference(cairo_get_source(cr));
    cairo_set_operator(cr, cairoOperator(st.blendMode));
    if (st.shadow) {
        const CGShadow& sh = *st.shadow;
        const int r = shadowBlurRadius(sh.blur);
        const int pad = shadowPadding(r);
        CGRect full(0, 0, pixelsWide, pixelsHigh);
        // The target grown by the shadow's furthest reach; parts of the shape beyond it cannot
        // cast a visible shadow. A width of 100 with padding 16 and offset 10 runs from -26 to
        // 126.
        CGRect reach = full.insetBy(-(pad + std::fabs(sh.offset.width)), -(pad + std::fabs(sh.offset.height)));
        CGRect e = deviceExtent.intersection(reach).integral();
        if (!e.isNull() && e.width() > 0 && e.height() > 0) {
            // Room on all sides for the blur to fade out: an extent 20 wide with padding 16 needs
            // a mask 52 wide.
            int w = int(e.width()) + 2 * pad, h = int(e.height()) + 2 * pad;
            cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
            cairo_t* m = cairo_create(mask);
            // Moves the extent's corner to (pad, pad). It must precede cairo_set_source, which
            // fixes the pattern to the matrix in force.
            cairo_translate(m, pad - e.minX(), pad - e.minY());
            cairo_set_source(m, group);
            cairo_paint(m);
            cairo_destroy(m);
            cairo_surface_flush(mask);
            blurShadowAlpha(cairo_image_surface_get_data(mask), w, h, cairo_image_surface_get_stride(mask), r);
            // The blur wrote to the pixels behind Cairo's back; the flush before and this mark
            // after keep Cairo's view of the mask current.
            cairo_surface_mark_dirty(mask);
            setColor(cr, sh.color, st.alpha);
            // Takes the padding off again and adds the offset, which is in device pixels and not
            // turned by the transform: an extent at 40, padding 16 and offset 10 put the mask at
            // 34.
            cairo_mask_surface(cr, mask, e.minX() - pad + sh.offset.width, e.minY() - pad + sh.offset.height);
            cairo_surface_destroy(mask);
        }
    }
    // Painted after the shadow so that, in normal blending, the shape covers it.
    cairo_set_source(cr, group);
    cairo_paint_with_alpha(cr, clamp01(st.alpha));
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_pattern_destroy(group);
}

void CGCairoContext::backendFill(const CGPath& devicePath, CGPathFillRule rule) {
    painted(devicePath.boundingBox(), [&](double alpha) {
        cairo_identity_matrix(cr_);
        appendPath(cr_, devicePath);
        cairo_set_fill_rule(cr_, rule == CGPathFillRule::evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        setColor(cr_, state().fillColor, alpha);
        fillUnderShape(cr_);
    });
}

void CGCairoContext::fillUnderShape(cairo_t* cr) {
    // Cairo's operators that act on the whole clip; the platform's act under the drawn shape only.
    const cairo_operator_t op = cairo_get_operator(cr);
    if (op == CAIRO_OPERATOR_IN || op == CAIRO_OPERATOR_OUT || op == CAIRO_OPERATOR_DEST_IN ||
        op == CAIRO_OPERATOR_DEST_ATOP) {
        // Clipping to the path and painting confines these operators to the shape; a plain fill
        // with IN would also erase the rest of the clip. The restore then removes the shape's
        // clip.
        cairo_save(cr);
        cairo_clip(cr);
        cairo_paint(cr);
        cairo_restore(cr);
    } else {
        cairo_fill(cr);
    }
}

void CGCairoContext::backendStroke(const CGPath& devicePath) {
    const CGGState& st = state();
    if (st.lineWidth <= 0) return;
    auto setUp = [&] {
        cairo_identity_matrix(cr_);
        appendPath(cr_, devicePath);
        setMatrix(cr_, st.ctm);
        setStrokeStyle(cr_, st);
    };
    // Only a shadow needs the extent: the stroke's own, so the blurred plane is no larger than it.
    CGRect extent;
    if (st.shadow) {
        setUp();
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        cairo_stroke_extents(cr_, &x1, &y1, &x2, &y2);
        cairo_new_path(cr_);
        // Cairo reports stroke extents in user space, while `painted` expects device pixels.
        extent = CGRect(x1, y1, x2 - x1, y2 - y1).applying(st.ctm);
    }
    painted(extent, [&](double alpha) {
        setUp();
        setColor(cr_, st.strokeColor, alpha);
        cairo_stroke(cr_);
    });
}

// Erases a device-space rectangle within the current clip, regardless of the state's alpha, blend
// mode and shadow.
void CGCairoContext::backendClear(const CGRect& r) {
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    cairo_rectangle(cr_, r.minX(), r.minY(), r.width(), r.height());
    cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
    cairo_fill(cr_);
    cairo_restore(cr_);
}

void CGCairoContext::backendGradient(const CGGradient& g, CGPoint start, CGPoint end, CGGradientDrawingOptions o) {
    const CGGState& st = state();
    cairo_pattern_t* pat = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
    for (const auto& s : g.stops())
        cairo_pattern_add_color_stop_rgba(pat, clamp01(s.location), clamp01(s.color.red), clamp01(s.color.green),
                                          clamp01(s.color.blue), clamp01(s.color.alpha));
    bool before = hasOption(o, CGGradientDrawingOptions::drawsBeforeStartLocation);
    bool after = hasOption(o, CGGradientDrawingOptions::drawsAfterEndLocation);
    // PAD extends the end colours on both sides; NONE leaves everything outside the start and end
    // lines transparent.
    cairo_pattern_set_extend(pat, before || after ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
    CGRect extent = st.clipBox.value_or(CGRect(0, 0, pixelWidth(), pixelHeight()));
    painted(extent, [&](double alpha) {
        setMatrix(cr_, st.ctm);
        cairo_save(cr_);
        if (before != after) {
            // Padding on one side only: cut the other side off at its end line.
            CGFloat dx = end.x - start.x, dy = end.y - start.y, len = std::hypot(dx, dy);
            // Equal start and end points give no direction to cut along, and dividing by their
            // distance would fail.
            if (len > 0) {
                dx /= len;
                dy /= len;
                const CGFloat big = 1e6;
                // The clip is a huge rectangle starting at one end line. From (0, 0) to (10, 0)
                // with only `after`, it covers x from 0 up to 1e6; with only `before`, it runs
                // from x = 10 backwards.
                CGPoint o0 = before ? end : start;
                CGFloat sgn = before ? -1 : 1;
                cairo_move_to(cr_, o0.x - dy * big, o0.y + dx * big);
                cairo_line_to(cr_, o0.x + dy * big, o0.y - dx * big);
                cairo_line_to(cr_, o0.x + dy * big + sgn * dx * big, o0.y - dx * big + sgn * dy * big);
                cairo_line_to(cr_, o0.x - dy * big + sgn * dx * big, o0.y + dx * big + sgn * dy * big);
                cairo_close_path(cr_);
                cairo_clip(cr_);
            }
        }
        cairo_set_source(cr_, pat);
        cairo_paint_with_alpha(cr_, clamp01(alpha));
        cairo_restore(cr_);
    });
    // Released only after `painted` has returned, as the callback uses the pattern.
    cairo_pattern_destroy(pat);
}

void CGCairoContext::backendImage(const CGImage& image, const CGRect& rect) {
    const CGGState& st = state();
    // An empty image would make the scale below divide by zero.
    if (image.width() <= 0 || image.height() <= 0 || rect.isEmpty()) return;
    painted(rect.applying(st.ctm), [&](double alpha) {
        setMatrix(cr_, st.ctm);
        cairo_save(cr_);
        cairo_rectangle(cr_, rect.minX(), rect.minY(), rect.width(), rect.height());
        cairo_clip(cr_);
        cairo_translate(cr_, rect.minX(), rect.minY());
        // Stretches image pixels over the rectangle: 100 pixels across a width of 200 give a scale
        // of 2. The source is set after this so that it follows the scale.
        cairo_scale(cr_, rect.width() / image.width(), rect.height() / image.height());
        cairo_set_source_surface(cr_, image.surface(), 0, 0);
        // The filter belongs to the pattern that cairo_set_source_surface has just created, so it
        // has to be set anew for each image.
        cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_GOOD);
        cairo_paint_with_alpha(cr_, clamp01(alpha));
        cairo_restore(cr_);
    });
}

void CGCairoContext::backendText(const CGTextRun& run) {
    if (!run.layout) return;
    const CGGState& st = state();
    auto* layout = static_cast<PangoLayout*>(run.layout);
    int lw = 0, lh = 0;
    pango_layout_get_size(layout, &lw, &lh);
    // Pango sizes are in units of 1/PANGO_SCALE. Taking the larger of rectangle and layout keeps
    // text that overflows its rectangle inside the shadow's group.
    CGRect box(run.rect.minX(), run.rect.minY(), std::max(run.rect.width(), lw / double(PANGO_SCALE)),
               std::max(run.rect.height(), lh / double(PANGO_SCALE)));
    painted(box.insetBy(-2, -2).applying(st.ctm), [&](double alpha) {
        setMatrix(cr_, st.ctm);
        cairo_move_to(cr_, run.rect.minX(), run.rect.minY());
        setColor(cr_, run.color, alpha);
        pango_cairo_show_layout(cr_, layout);
        // Drops the current point left by the move, so it cannot become part of a later path.
        cairo_new_path(cr_);
    });
}

// Drawing goes to a new group until backendEndLayer pops it, so the two must be paired, with saves
// and restores nested inside.
void CGCairoContext::backendBeginLayer(const CGGState&) { cairo_push_group(cr_); }

void CGCairoContext::backendEndLayer(const CGGState& outer) {
    cairo_pop_group_to_source(cr_);
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    // The group's matrix was set for the transform at the pop; paint it in device space.
    cairo_pattern_t* group = cairo_pattern_reference(cairo_get_source(cr_));
    cairo_matrix_t id;
    cairo_matrix_init_identity(&id);
    cairo_pattern_set_matrix(group, &id);
    cairo_pattern_destroy(group);
    // The outer state is applied to the layer as a whole: two overlapping shapes in a layer at
    // alpha 0.5 do not show through each other.
    compositeGroup(outer, outer.clipBox.value_or(CGRect(0, 0, pixelWidth(), pixelHeight())));
    cairo_restore(cr_);
}
