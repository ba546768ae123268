/*
 * Keeps the graphics state, the save stack, the open layers and the current path, and leaves the
 * painting to the backend hooks. Paths, clips and cleared rectangles reach the hooks in device
 * space, while gradients, images and text arrive in user space. Saves and layers are tied by
 * depth: a layer remembers how tall the save stack was when it began, restores inside it stop
 * there, and its end unwinds to that height. Hooks for saves, restores and layers must stay
 * paired, so an ignored restore calls none.
 */
#include "platform/coregraphics/CGContext.hpp"

CGContext::CGContext(CGSize sizeInPoints, CGFloat baseScale) : size_(sizeInPoints), baseScale_(baseScale) {
    state_.ctm = CGAffineTransform::scale(baseScale, baseScale);
}

CGContext::~CGContext() = default;

void CGContext::saveGState() {
    stack_.push_back(state_);
    backendSave();
}

// In an entry of `layers_`, `layerDepth` is the height of the save stack when the layer began; in
// `state_` it is the number of open layers. With two saves before a layer, a restore at height 2
// is only counted.
void CGContext::restoreGState() {
    // A restore may not reach below the state an open layer began in.
    std::size_t floor = layers_.empty() ? 0 : std::size_t(layers_.back().layerDepth);
    if (stack_.size() <= floor) {
        ++unbalancedRestores_;
        return;
    }
    state_ = stack_.back();
    stack_.pop_back();
    backendRestore();
}

void CGContext::translateBy(CGFloat x, CGFloat y) { state_.ctm = state_.ctm.translatedBy(x, y); }
void CGContext::scaleBy(CGFloat x, CGFloat y) { state_.ctm = state_.ctm.scaledBy(x, y); }
void CGContext::rotate(CGFloat radians) { state_.ctm = state_.ctm.rotated(radians); }
// `t` acts on user points first and the transform already in force acts on its result, as with the
// calls above.
void CGContext::concatenate(const CGAffineTransform& t) { state_.ctm = t.concatenating(state_.ctm); }

CGAffineTransform CGContext::userSpaceTransform() const {
    // The base scale was the first transform set and so acts last; dividing it out therefore comes
    // after the whole transform.
    return state_.ctm.concatenating(CGAffineTransform::scale(1 / baseScale_, 1 / baseScale_));
}

void CGContext::beginPath() { path_ = CGPath(); }
void CGContext::move(CGPoint to) { path_.move(to, state_.ctm); }
void CGContext::addLine(CGPoint to) { path_.addLine(to, state_.ctm); }
void CGContext::addQuadCurve(CGPoint to, CGPoint control) { path_.addQuadCurve(to, control, state_.ctm); }
void CGContext::addCurve(CGPoint to, CGPoint c1, CGPoint c2) { path_.addCurve(to, c1, c2, state_.ctm); }
void CGContext::closePath() { path_.closeSubpath(); }
void CGContext::addRect(const CGRect& r) { path_.addRect(r, state_.ctm); }
void CGContext::addEllipse(const CGRect& r) { path_.addEllipse(r, state_.ctm); }
void CGContext::addArc(CGPoint c, CGFloat radius, CGFloat a0, CGFloat a1, bool clockwise) {
    path_.addArc(c, radius, a0, a1, clockwise, state_.ctm);
}
void CGContext::addPath(const CGPath& path) { path_.addPath(path, state_.ctm); }

CGRect CGContext::boundingBoxOfPath() const {
    if (path_.isEmpty()) return CGRect::null();
    // The points themselves are taken back to user space before they are measured, which keeps the
    // box tight under a rotation. The transform used is the current one, not the one in force when
    // they were added.
    return path_.copy(state_.ctm.inverted()).boundingBoxOfPath();
}

void CGContext::fillPath(CGPathFillRule rule) {
    if (!path_.isEmpty()) backendFill(path_, rule);
    path_ = CGPath();
}

void CGContext::strokePath() {
    if (!path_.isEmpty()) backendStroke(path_);
    path_ = CGPath();
}

void CGContext::drawPath(CGPathDrawingMode mode) {
    if (!path_.isEmpty()) {
        switch (mode) {
        case CGPathDrawingMode::fill: backendFill(path_, CGPathFillRule::winding); break;
        case CGPathDrawingMode::eoFill: backendFill(path_, CGPathFillRule::evenOdd); break;
        case CGPathDrawingMode::stroke: backendStroke(path_); break;
        case CGPathDrawingMode::fillStroke:
            backendFill(path_, CGPathFillRule::winding);
            backendStroke(path_);
            break;
        case CGPathDrawingMode::eoFillStroke:
            backendFill(path_, CGPathFillRule::evenOdd);
            backendStroke(path_);
            break;
        }
    }
    path_ = CGPath();
}

// These four build a path of their own, so the current path survives them.
void CGContext::fill(const CGRect& r) { backendFill(CGPath::rect(r, state_.ctm), CGPathFillRule::winding); }
void CGContext::stroke(const CGRect& r) { backendStroke(CGPath::rect(r, state_.ctm)); }
void CGContext::fillEllipse(const CGRect& r) { backendFill(CGPath::ellipse(r, state_.ctm), CGPathFillRule::winding); }
void CGContext::strokeEllipse(const CGRect& r) { backendStroke(CGPath::ellipse(r, state_.ctm)); }

void CGContext::strokeLineSegments(const std::vector<CGPoint>& points) {
    CGPath p;
    // Points are taken in pairs and an odd last one is ignored: five points give two segments.
    // Writing the test as `i + 1 <` keeps an empty list from wrapping the unsigned size.
    for (std::size_t i = 0; i + 1 < points.size(); i += 2) {
        p.move(points[i], state_.ctm);
        p.addLine(points[i + 1], state_.ctm);
    }
    if (!p.isEmpty()) backendStroke(p);
}

void CGContext::clear(const CGRect& r) {
    ++clears_;
    backendClear(r.applying(state_.ctm));
}

void CGContext::drawLinearGradient(const CGGradient& g, CGPoint start, CGPoint end, CGGradientDrawingOptions o) {
    backendGradient(g, start, end, o);
}

void CGContext::draw(const CGImage& image, const CGRect& rect) { backendImage(image, rect); }

void CGContext::drawText(const CGTextRun& run) {
    if (!run.text.empty()) backendText(run);
}

namespace {
void intersectClip(CGGState& st, const CGRect& box) {
    st.clipBox = st.clipBox ? st.clipBox->intersection(box) : box;
    // No box means unclipped, so a clip that leaves nothing is stored as an empty box instead.
    // Clipping to 0…10 and then to 20…30 ends here.
    if (st.clipBox->isNull()) st.clipBox = CGRect();
}
}  // namespace

void CGContext::clip(CGPathFillRule rule) {
    CGPath p = std::move(path_);
    path_ = CGPath();
    // An empty path clips everything away; it does not lift the clip.
    intersectClip(state_, p.isEmpty() ? CGRect() : p.boundingBoxOfPath());
    backendClip(p, rule);
    // Pushed after the hook because the push moves the path away. While the hook runs, `clipBox`
    // already includes this clip but `clips` does not.
    state_.clips.push(std::move(p));
}

void CGContext::clip(const CGRect& r) {
    CGPath p = CGPath::rect(r, state_.ctm);
    intersectClip(state_, r.applying(state_.ctm));
    backendClip(p, CGPathFillRule::winding);
    state_.clips.push(std::move(p));
}

CGRect CGContext::boundingBoxOfClipPath() const {
    CGRect device = state_.clipBox.value_or(CGRect(0, 0, size_.width * baseScale_, size_.height * baseScale_));
    // Here the device box's corners are transformed, so under a rotation the result can exceed the
    // clip: a 100 × 100 box at 45° comes back about 141 wide.
    return device.applying(state_.ctm.inverted());
}

void CGContext::setShadow(CGSize offset, CGFloat blur, std::optional<CGColor> color) {
    if (!color || color->alpha <= 0 || (offset.width == 0 && offset.height == 0 && blur <= 0)) {
        state_.shadow.reset();
        return;
    }
    // Only the base scale enters: at scale 2, an offset of 10 and a blur of 8 are stored as 20 and
    // 16 pixels. A negative blur counts as 0.
    state_.shadow = CGShadow{{offset.width * baseScale_, offset.height * baseScale_}, std::max(0.0, blur) * baseScale_, *color};
}

void CGContext::setShadow(CGSize offset, CGFloat blur) { setShadow(offset, blur, CGColor(0, 0, 0, 1.0 / 3.0)); }

void CGContext::beginTransparencyLayer() {
    CGGState outer = state_;
    backendBeginLayer(outer);
    // The layer keeps its place in the state stack: restores inside it stop there.
    outer.layerDepth = int(stack_.size());
    layers_.push_back(outer);
    // Alpha, shadow and blend mode wait for the finished layer; kept here, they would act on each
    // drawing inside and then again on the whole.
    state_.alpha = 1;
    state_.shadow.reset();
    state_.blendMode = CGBlendMode::normal;
    state_.layerDepth = int(layers_.size());
}

void CGContext::endTransparencyLayer() {
    if (layers_.empty()) return;
    // Saves left open inside the layer are closed with it.
    while (int(stack_.size()) > layers_.back().layerDepth) restoreGState();
    CGGState outer = layers_.back();
    layers_.pop_back();
    outer.layerDepth = int(layers_.size());
    // During this hook `state()` is still the one from inside the layer; the values to composite
    // with are in `outer`.
    backendEndLayer(outer);
    // A layer saves and restores the whole state around itself.
    state_ = outer;
}
