/*
 * Keeps a view's geometry, look and place in the tree, and mirrors what shows into its CALayer.
 * Geometry setters share one path: tell the window, let the shared animator read the layer, store
 * the new value, write it to the layer, then call the animator again. A new size goes on to the
 * subviews and marks layout, while drawing and layout marks are passed to the window. Parents own
 * their children; links to superview, controller and window are weak. Joining the tree and hit
 * testing use shared_from_this, so the view must already be held by a shared_ptr.
 */
#include "platform/uikit/UIView.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/coregraphics/UIGraphics.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/uikit/UIDevice.hpp"
#include "platform/uikit/UIGestureRecognizer.hpp"
#include "platform/uikit/UIViewAnimator.hpp"
#include "platform/uikit/UIViewController.hpp"
#include "platform/uikit/UIWindow.hpp"

// With NDEBUG defined the body is empty, so a release build lets the call through unchecked and
// `what` goes unused.
void UIKitAssertMainThread([[maybe_unused]] const char* what) {
#ifndef NDEBUG
    if (!RunLoop::main().isMainThread()) {
        std::fprintf(stderr, "UIKit: %s off the main thread\n", what);
        std::abort();
    }
#endif
}

UIView::UIView(CGRect frame) { setup(frame); }

UIView::UIView(const NSCoder& coder) {
    // The layer has to exist before the setters below run, because they write straight into it. A
    // missing frame gives an empty rectangle at the origin; any other missing key leaves its
    // default in place.
    setup(coder.decode<CGRect>("frame").value_or(CGRect{}));
    if (auto v = coder.decode<int>("tag")) tag_ = *v;
    if (auto v = coder.decode<bool>("hidden")) setHidden(*v);
    if (auto v = coder.decode<bool>("clipsToBounds")) setClipsToBounds(*v);
    if (auto v = coder.decode<bool>("userInteractionEnabled")) userInteraction_ = *v;
    if (auto v = coder.decode<bool>("multipleTouchEnabled")) multipleTouch_ = *v;
    if (auto v = coder.decode<bool>("opaque")) setOpaque(*v);
    if (auto v = coder.decode<CGFloat>("alpha")) setAlpha(*v);
    // Inside a constructor this virtual call runs UIView's own version, even when a subclass
    // overrides it.
    if (auto v = coder.decode<UIColor>("backgroundColor")) setBackgroundColor(*v);
}

// Splits the frame into size and centre: {10, 20, 100, 50} gives bounds {0, 0, 100, 50} and centre
// {60, 45}. Standardizing first turns a negative width or height into a positive one over the same
// area.
void UIView::setup(CGRect frame) {
    layer_ = std::make_shared<CALayer>();
    layer_->setDelegate(this);
    CGRect f = frame.standardized();
    bounds_ = {0, 0, f.size.width, f.size.height};
    center_ = {f.midX(), f.midY()};
    syncLayerGeometry();
}

UIView::~UIView() {
    // The layer is shared and can outlive the view, so its pointer back is cleared here.
    if (layer_) layer_->setDelegate(nullptr);
    for (auto& s : subviews_) s->superview_.reset();
}

// Puts the new layer in the old one's place, takes over its sublayers and look, and fills in the
// geometry from the view's own values.
void UIView::replaceLayer(std::shared_ptr<CALayer> layer) {
    auto old = layer_;
    layer->setDelegate(this);
    layer->setOpaque(old->isOpaque());
    layer->setMasksToBounds(old->masksToBounds());
    layer->setBackgroundColor(old->backgroundColor());
    auto super = old->superlayer();
    std::size_t index = 0;
    if (super) {
        // The position is looked up before the old layer leaves; inserting at that index
        // afterwards keeps the order among the siblings.
        auto& subs = super->sublayers();
        index = std::size_t(std::find(subs.begin(), subs.end(), old) - subs.begin());
    }
    // A copy is walked because handing a sublayer to the new layer can take it out of the old
    // one's list.
    for (auto& s : std::vector(old->sublayers())) layer->addSublayer(s);
    old->setDelegate(nullptr);
    old->removeFromSuperlayer();
    layer_ = std::move(layer);
    if (super) super->insertSublayer(layer_, index);
    syncLayerGeometry();
}

// ---- geometry

CGRect UIView::frame() const {
    // The bounds origin cancels out, so scrolling the content does not move the frame. Bounds of
    // 100 by 50 centred at {50, 25} and turned by 90 degrees give {-25, -50, 50, 100} around zero,
    // then {25, -25, 50, 100} in the superview.
    CGRect local = bounds_.offsetBy(-bounds_.origin.x - bounds_.size.width / 2, -bounds_.origin.y - bounds_.size.height / 2);
    CGRect r = local.applying(transform_);
    return r.offsetBy(center_.x, center_.y);
}

void UIView::setFrame(const CGRect& frame) {
    UIKitAssertMainThread("setFrame");
    CGRect f = frame.standardized();
    // The window must hear of the move while the view still has its old geometry, and the animator
    // must read the layer before syncLayerGeometry overwrites it; otherwise the starting state is
    // lost.
    geometryWillChange();
    UIViewAnimator::shared().willChange(*this);
    CGSize old = bounds_.size;
    center_ = {f.midX(), f.midY()};
    if (transform_.isIdentity()) bounds_.size = f.size;
    syncLayerGeometry();
    UIViewAnimator::shared().didChange(*this);
    // Comes last so that subviews are resized against settled geometry. Inside an animation block
    // their own setFrame calls are captured too, so they animate along with this view.
    if (old != bounds_.size) boundsSizeChanged(old);
}

void UIView::setBounds(const CGRect& bounds) {
    UIKitAssertMainThread("setBounds");
    geometryWillChange();
    UIViewAnimator::shared().willChange(*this);
    CGSize old = bounds_.size;
    // The centre stays put, so a new size grows or shrinks the view evenly about it, and a new
    // origin shifts only the content.
    bounds_ = bounds.standardized();
    syncLayerGeometry();
    UIViewAnimator::shared().didChange(*this);
    if (old != bounds_.size) boundsSizeChanged(old);
}

void UIView::setCenter(CGPoint c) {
    UIKitAssertMainThread("setCenter");
    geometryWillChange();
    UIViewAnimator::shared().willChange(*this);
    center_ = c;
    syncLayerGeometry();
    UIViewAnimator::shared().didChange(*this);
}

void UIView::setTransform(const CGAffineTransform& t) {
    UIKitAssertMainThread("setTransform");
    geometryWillChange();
    UIViewAnimator::shared().willChange(*this);
    transform_ = t;
    syncLayerGeometry();
    UIViewAnimator::shared().didChange(*this);
}

void UIView::setAlpha(CGFloat a) {
    UIKitAssertMainThread("setAlpha");
    geometryWillChange();
    UIViewAnimator::shared().willChange(*this);
    // Out of range values are clamped, so 1.5 is stored as 1.
    alpha_ = std::clamp(a, 0.0, 1.0);
    layer_->setOpacity(float(alpha_));
    UIViewAnimator::shared().didChange(*this);
}

// Writes the view's model values over whatever the layer was showing. During an animation block
// this shows the end state for a moment, until the animator sets the layer back to the start.
void UIView::syncLayerGeometry() {
    layer_->setBounds(bounds_);
    layer_->setPosition(center_);
    layer_->setAffineTransform(transform_);
    layer_->setOpacity(float(alpha_));
    layer_->setHidden(hidden_);
}

// Needs the size from before the change, since the subviews' trailing margins are measured against
// it.
void UIView::boundsSizeChanged(CGSize old) {
    if (autoresizesSubviews_)
        for (auto& s : subviews_) s->autoresize(old, bounds_.size);
    setNeedsLayout();
    if (contentMode_ == UIViewContentMode::redraw) setNeedsDisplay();
}

namespace {
// One axis of autoresizing: the margins and length that may change share `delta`.
void resizeAxis(CGFloat& lead, CGFloat& length, CGFloat trail, bool flexLead, bool flexLength, bool flexTrail,
                CGFloat delta) {
    // Fixed parts weigh nothing. With lead 20, length 60, trail 20 and a delta of 100, flexible
    // lead and length weigh 20 and 60, get 25 and 75, and end as 45 and 135; the trailing margin
    // is still 20 in the new length of 200.
    CGFloat weights[3] = {flexLead ? lead : 0, flexLength ? length : 0, flexTrail ? trail : 0};
    int flexible = int(flexLead) + int(flexLength) + int(flexTrail);
    if (flexible == 0 || delta == 0) return;
    CGFloat total = weights[0] + weights[1] + weights[2];
    CGFloat share[3];
    bool flags[3] = {flexLead, flexLength, flexTrail};
    for (int i = 0; i < 3; ++i)
        share[i] = !flags[i] ? 0 : total > 0 ? delta * weights[i] / total : delta / flexible;
    lead += share[0];
    // Shrinking stops at zero length. The trailing share is not returned, because that margin
    // follows from the other two.
    length = std::max(0.0, length + share[1]);
}
}  // namespace

void UIView::autoresize(CGSize oldSuper, CGSize newSuper) {
    using A = UIViewAutoresizing;
    if (autoresizing_ == A::none) return;
    CGRect f = frame();
    CGFloat x = f.origin.x, w = f.size.width, y = f.origin.y, h = f.size.height;
    resizeAxis(x, w, oldSuper.width - f.maxX(), hasFlag(autoresizing_, A::flexibleLeftMargin),
               hasFlag(autoresizing_, A::flexibleWidth), hasFlag(autoresizing_, A::flexibleRightMargin),
               newSuper.width - oldSuper.width);
    resizeAxis(y, h, oldSuper.height - f.maxY(), hasFlag(autoresizing_, A::flexibleTopMargin),
               hasFlag(autoresizing_, A::flexibleHeight), hasFlag(autoresizing_, A::flexibleBottomMargin),
               newSuper.height - oldSuper.height);
    setFrame({x, y, w, h});
}

// Moves the centre of the bounds to zero, applies the transform there and then moves to `center`.
// With bounds {0, 50, 100, 100}, centre {50, 50} and no transform, the point {0, 50} becomes {-50,
// -50} and lands on {0, 0}.
CGAffineTransform UIView::transformToSuperview() const {
    CGFloat bx = bounds_.origin.x + bounds_.size.width / 2, by = bounds_.origin.y + bounds_.size.height / 2;
    return CGAffineTransform::translation(-bx, -by).concatenating(transform_).concatenating(
        CGAffineTransform::translation(center_.x, center_.y));
}

CGAffineTransform UIView::transformToWindow() const {
    CGAffineTransform t;
    const UIView* v = this;
    // Stops at the view without a superview and leaves out its own transform, so for a root the
    // result is the identity.
    for (auto s = v->superview(); s; v = s.get(), s = s->superview()) t = t.concatenating(v->transformToSuperview());
    return t;
}

CGPoint UIView::convertFromWindow(CGPoint p) const { return p.applying(transformToWindow().inverted()); }

// Goes through the root's space, so both views must share a root for the result to mean anything.
CGPoint UIView::convert(CGPoint point, const UIView* from) const {
    CGPoint w = from ? point.applying(from->transformToWindow()) : point;
    return convertFromWindow(w);
}

CGPoint UIView::convertTo(CGPoint point, const UIView* to) const {
    CGPoint w = point.applying(transformToWindow());
    return to ? to->convertFromWindow(w) : w;
}

CGRect UIView::convert(const CGRect& rect, const UIView* from) const {
    CGAffineTransform t = from ? from->transformToWindow() : CGAffineTransform();
    // Both steps are joined into one matrix before the rectangle is touched. Each application to a
    // turned rectangle takes a bounding box, so two views turned alike would otherwise get a
    // rectangle that is too large.
    return rect.applying(t.concatenating(transformToWindow().inverted()));
}

CGRect UIView::convertTo(const CGRect& rect, const UIView* to) const {
    CGAffineTransform t = to ? to->transformToWindow().inverted() : CGAffineTransform();
    return rect.applying(transformToWindow().concatenating(t));
}

// A null rectangle stands for "nothing visible" and is left out of the union. Clipping ends the
// walk, since subviews cannot show outside such a view.
CGRect UIView::windowExtent() const {
    if (hidden_) return CGRect::null();
    CGRect r = bounds_.applying(transformToWindow());
    if (!clipsToBounds())
        for (auto& s : subviews_) {
            CGRect e = s->windowExtent();
            if (!e.isNull()) r = r.unionWith(e);
        }
    return r;
}

void UIView::geometryWillChange() {
    if (auto w = window_.lock()) w->viewWillMove(*this);
}

// ---- tree

std::shared_ptr<UIWindow> UIView::window() const {
    if (auto w = window_.lock()) return w;
    return nullptr;
}

void UIView::movedToWindow(const std::shared_ptr<UIWindow>& w) {
    // Compared before the assignment, so didMoveToWindow runs only on a real change. Subviews are
    // handled first and get their call before this view does.
    bool changed = window_.lock() != w;
    window_ = w;
    for (auto& s : subviews_) s->movedToWindow(w);
    if (changed) {
        if (w) {
            // Marks left from an earlier window are dropped, and the whole bounds are marked for
            // the new one.
            dirty_.reset();
            setNeedsDisplay();
            setNeedsLayout();
        }
        didMoveToWindow();
    }
}

void UIView::attach(const std::shared_ptr<UIView>& view, std::optional<std::size_t> index) {
    UIKitAssertMainThread("addSubview");
    // Adding a view to itself or to one of its own descendants would make a cycle, so that is
    // ignored, as is null.
    if (!view || view.get() == this || isDescendant(view.get())) return;
    auto self = std::static_pointer_cast<UIView>(shared_from_this());
    // Reordering within the same parent skips the removal callbacks and the trip out of the
    // window.
    if (view->superview().get() == this) {
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        subviews_.erase(it);
        view->layer_->removeFromSuperlayer();
    } else {
        view->willMoveToSuperview(self);
        view->removeFromSuperview();
    }
    // Clamped after the removal above, so an index past the end appends. Views and layers use the
    // same index to keep both lists in step.
    std::size_t at = std::min(index.value_or(subviews_.size()), subviews_.size());
    subviews_.insert(subviews_.begin() + std::ptrdiff_t(at), view);
    layer_->insertSublayer(view->layer_, at);
    view->superview_ = self;
    std::shared_ptr<UIWindow> w = window_.lock();
    // A window does not have itself in `window_`, so a view added directly to one finds it by the
    // cast.
    if (!w) w = std::dynamic_pointer_cast<UIWindow>(self);
    view->movedToWindow(w);
    if (w) w->viewWillMove(*view);
    didAddSubview(view);
    view->didMoveToSuperview();
}

void UIView::addSubview(const std::shared_ptr<UIView>& view) { attach(view, std::nullopt); }
void UIView::insertSubview(const std::shared_ptr<UIView>& view, std::size_t index) { attach(view, index); }

void UIView::insertSubview(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling, bool aboveIt) {
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    if (it == subviews_.end()) return attach(view, std::nullopt);
    std::size_t at = std::size_t(it - subviews_.begin()) + (aboveIt ? 1 : 0);
    // attach takes the view out before inserting, which shifts later places down by one. In [A, B,
    // C], putting A above C gives 3, corrected to 2, and the result is [B, C, A].
    if (view->superview().get() == this) {
        auto cur = std::find(subviews_.begin(), subviews_.end(), view);
        if (std::size_t(cur - subviews_.begin()) < at) --at;
    }
    attach(view, at);
}

void UIView::removeFromSuperview() {
    auto super = superview();
    if (!super) return;
    UIKitAssertMainThread("removeFromSuperview");
    // Keeps the view alive after the parent's list lets go of it, so the final callbacks still
    // have an object to run on.
    auto self = std::static_pointer_cast<UIView>(shared_from_this());
    // Must come before the unlinking, while the view can still be placed in window coordinates.
    if (auto w = window_.lock()) w->viewWillMove(*this);
    super->willRemoveSubview(self);
    willMoveToSuperview(nullptr);
    std::erase(super->subviews_, self);
    layer_->removeFromSuperlayer();
    superview_.reset();
    movedToWindow(nullptr);
    didMoveToSuperview();
}

void UIView::bringSubviewToFront(const std::shared_ptr<UIView>& view) {
    if (view && view->superview().get() == this) attach(view, std::nullopt);
}

void UIView::sendSubviewToBack(const std::shared_ptr<UIView>& view) {
    if (view && view->superview().get() == this) attach(view, 0);
}

// A view counts as its own descendant; attach and endEditing rely on that.
bool UIView::isDescendant(const UIView* of) const {
    for (const UIView* v = this; v; v = v->superview_.lock().get())
        if (v == of) return true;
    return false;
}

std::shared_ptr<UIView> UIView::viewWithTag(int tag) {
    // Tags start at 0, so searching for 0 returns this view itself unless it was given another
    // tag.
    if (tag_ == tag) return std::static_pointer_cast<UIView>(shared_from_this());
    for (auto& s : subviews_)
        if (auto found = s->viewWithTag(tag)) return found;
    return nullptr;
}

void UIView::forEachDescendant(const std::function<void(UIView&)>& f) {
    f(*this);
    // Copied after `f` has run on this view, so subviews added by it are visited, and later
    // changes to the list cannot disturb the loop.
    auto subs = subviews_;
    for (auto& s : subs) s->forEachDescendant(f);
}

// ---- look

void UIView::setHidden(bool h) {
    UIKitAssertMainThread("setHidden");
    if (h == hidden_) return;
    // The window is told before and after because windowExtent is null while hidden: hiding needs
    // the first call and showing needs the second.
    geometryWillChange();
    hidden_ = h;
    layer_->setHidden(h);
    geometryWillChange();
}

void UIView::setBackgroundColor(std::optional<UIColor> c) {
    backgroundColor_ = c;
    layer_->setBackgroundColor(c ? std::optional<CGColor>(c->cgColor()) : std::nullopt);
    setNeedsDisplay();
}

void UIView::setClipsToBounds(bool c) {
    // Clipping changes how far the subviews reach, so both the old and the new extent are
    // reported.
    geometryWillChange();
    layer_->setMasksToBounds(c);
    geometryWillChange();
}

std::optional<UIColor> UIView::tintColor() const {
    if (tintColor_) return tintColor_;
    if (auto s = superview()) return s->tintColor();
    return UIColor(0, 122.0 / 255, 1, 1);
}

// ---- input

bool UIView::pointInside(CGPoint p, UIEvent*) const {
    // The far edges are excluded, so a point on the border of two touching views belongs to one of
    // them: with bounds from 0 to 100, 0 is inside and 100 is not.
    return p.x >= bounds_.minX() && p.x < bounds_.maxX() && p.y >= bounds_.minY() && p.y < bounds_.maxY();
}

std::shared_ptr<UIView> UIView::hitTest(CGPoint p, UIEvent* event) {
    if (hidden_ || !userInteraction_ || alpha_ < 0.01 || !pointInside(p, event)) return nullptr;
    // Later subviews lie on top, so the search runs from the back of the list and the first hit
    // wins.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        auto& s = *it;
        CGPoint q = p.applying(s->transformToSuperview().inverted());
        if (auto hit = s->hitTest(q, event)) return hit;
    }
    return std::static_pointer_cast<UIView>(shared_from_this());
}

void UIView::addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& r) {
    if (!r) return;
    // Adding a recognizer again, even to the same view, moves it to the end instead of listing it
    // twice.
    if (auto old = r->view()) old->removeGestureRecognizer(r);
    recognizers_.push_back(r);
    r->attach(std::static_pointer_cast<UIView>(shared_from_this()));
}

void UIView::removeGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& r) {
    if (std::erase(recognizers_, r)) r->attach(nullptr);
}

bool UIView::endEditing(bool force) {
    auto current = UIResponder::currentFirstResponder();
    auto view = std::dynamic_pointer_cast<UIView>(current);
    if (!view || !view->isDescendant(this)) return false;
    // With force the responder's answer is ignored; without it the answer is passed back.
    if (force) {
        current->resignFirstResponder();
        return true;
    }
    return current->resignFirstResponder();
}

// ---- drawing

void UIView::draw(const CGRect&) {}

void UIView::setNeedsDisplay() { setNeedsDisplay(bounds_); }

void UIView::setNeedsDisplay(const CGRect& rect) {
    UIKitAssertMainThread("setNeedsDisplay");
    CGRect r = rect.standardized().intersection(bounds_);
    // A rectangle outside the bounds still leaves an empty mark, so needsDisplay becomes true.
    if (r.isNull()) r = {bounds_.origin, CGSize{}};
    dirty_ = dirty_ ? dirty_->unionWith(r) : r;
    if (auto w = window_.lock()) w->viewNeedsDisplay(*this);
    else if (auto self = dynamic_cast<UIWindow*>(this)) self->viewNeedsDisplay(*this);
}

void UIView::drawLayer(CALayer&, CGContext& context) {
    UIGraphicsContextScope scope(context);
    CGRect clip = context.boundingBoxOfClipPath().intersection(bounds_);
    if (clip.isNull()) return;
    ++drawCount_;
    // All views paint into one surface, so clearing inside draw(_:) would wipe what lies below;
    // such a view draws into a group of its own, as into its own backing store. Groups cost, so
    // a view is grouped only while its drawing clears.
    const bool group = clearsContent_ && !isOpaque();
    // The counter's difference across draw tells whether this drawing cleared, and that decides
    // the grouping of the next one.
    const std::size_t clears = context.clearCount();
    if (group) context.beginTransparencyLayer();
    draw(clip);
    if (group) context.endTransparencyLayer();
    const bool cleared = context.clearCount() != clears;
    if (cleared && !group && !isOpaque())
        if (auto w = window()) w->addDamage(convertTo(clip, nullptr));  // drawn right on the next frame
    clearsContent_ = cleared;
}

void UIView::drawHierarchy(CGContext& context) { layer_->render(context); }

// ---- layout

void UIView::setNeedsLayout() {
    needsLayout_ = true;
    if (auto w = window_.lock()) w->requestFrame();
}

void UIView::layoutIfNeeded() {
    if (needsLayout_) {
        // Cleared before the callbacks, so a setNeedsLayout made during layout survives for the
        // next pass.
        needsLayout_ = false;
        if (auto c = controller_.lock()) c->viewWillLayoutSubviews();
        layoutSubviews();
        if (auto c = controller_.lock()) c->viewDidLayoutSubviews();
    }
    // Children are visited even when this view was clean, and after its own layout, so those it
    // has just resized are laid out in the same pass.
    auto subs = subviews_;
    for (auto& s : subs) s->layoutIfNeeded();
}

void UIView::sizeToFit() {
    CGSize s = sizeThatFits(bounds_.size);
    CGRect f = frame();
    setFrame({f.origin, s});
}

UITraitCollection UIView::traitCollection() const {
    UITraitCollection t = UIDevice::current().traitCollection();
    // The window's screen scale replaces the device's value once the view is in a window.
    if (auto w = window_.lock()) t.displayScale = w->screenScale();
    return t;
}

std::shared_ptr<UIResponder> UIView::next() const {
    if (auto c = controller_.lock()) return c;
    return superview();
}

// ---- animation

void UIView::animate(double duration, double delay, UIViewAnimationOptions options, std::function<void()> animations,
                     std::function<void(bool)> completion) {
    UIViewAnimator::shared().animate(duration, delay, options, std::move(animations), std::move(completion));
}

bool UIView::areAnimationsEnabled() { return UIViewAnimator::shared().enabled(); }
void UIView::setAnimationsEnabled(bool e) { UIViewAnimator::shared().setEnabled(e); }
void UIView::performWithoutAnimation(const std::function<void()>& f) {
    // The earlier setting is restored rather than switched on, so nested calls work.
    bool was = areAnimationsEnabled();
    setAnimationsEnabled(false);
    f();
    setAnimationsEnabled(was);
}
