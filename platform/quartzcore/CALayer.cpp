/*
 * Keeps a tree of layers and renders it recursively into a graphics context. A parent holds its
 * sublayers by shared_ptr and a child points back weakly, so insertSublayer and
 * removeFromSuperlayer change both sides together. render sets up opacity and shadow around
 * renderBody, which enters each visible sublayer through its transformToSuperlayer and its own
 * render. Applying a root layer's position and transform is left to the caller of render.
 */
#include "platform/quartzcore/CALayer.hpp"

#include <algorithm>

// A new property has to be added to this list by hand, or copies silently get its default.
// needsDisplay_ is not listed, so a copy starts with it false.
CALayer::CALayer(const CALayer& o)
    : std::enable_shared_from_this<CALayer>(),
      bounds_(o.bounds_), position_(o.position_), anchorPoint_(o.anchorPoint_), transform_(o.transform_),
      backgroundColor_(o.backgroundColor_), borderWidth_(o.borderWidth_), borderColor_(o.borderColor_),
      cornerRadius_(o.cornerRadius_), masksToBounds_(o.masksToBounds_), opacity_(o.opacity_), hidden_(o.hidden_),
      opaque_(o.opaque_), drawsAsynchronously_(o.drawsAsynchronously_), contentsScale_(o.contentsScale_),
      needsDisplayOnBoundsChange_(o.needsDisplayOnBoundsChange_), name_(o.name_), shadowColor_(o.shadowColor_),
      shadowOpacity_(o.shadowOpacity_), shadowOffset_(o.shadowOffset_), shadowRadius_(o.shadowRadius_),
      shadowPath_(o.shadowPath_) {}

CALayer::~CALayer() {
    for (auto& s : sublayers_) s->superlayer_.reset();
}

void CALayer::setBounds(const CGRect& b) {
    // Only a change of size counts; moving the bounds' origin leaves needsDisplay_ alone.
    bool resized = !(b.size == bounds_.size);
    bounds_ = b;
    if (resized && needsDisplayOnBoundsChange_) needsDisplay_ = true;
}

CGAffineTransform CALayer::transformToSuperlayer() const {
    // Bounds space → about the anchor → transformed → placed at the position.
    CGPoint anchor{bounds_.origin.x + anchorPoint_.x * bounds_.size.width,
                   bounds_.origin.y + anchorPoint_.y * bounds_.size.height};
    return CGAffineTransform::translation(-anchor.x, -anchor.y)
        .concatenating(transform_)
        .concatenating(CGAffineTransform::translation(position_.x, position_.y));
}

CGRect CALayer::frame() const { return CGRect(bounds_.origin, bounds_.size).applying(transformToSuperlayer()); }

void CALayer::setFrame(const CGRect& f0) {
    // As on the platform, a frame set under a non-identity transform sets the untransformed size.
    CGRect f = f0.standardized();
    setBounds(CGRect(bounds_.origin, f.size));
    // Solves for the position that makes frame() return f under an identity transform: {10, 10,
    // 100, 50} with the anchor at (0.5, 0.5) gives (60, 35).
    position_ = {f.minX() + anchorPoint_.x * f.width(), f.minY() + anchorPoint_.y * f.height()};
}

void CALayer::addSublayer(const std::shared_ptr<CALayer>& layer) { insertSublayer(layer, sublayers_.size()); }

void CALayer::insertSublayer(const std::shared_ptr<CALayer>& layer, std::size_t index) {
    if (!layer || layer.get() == this) return;
    for (auto p = superlayer(); p; p = p->superlayer())
        if (p == layer) return;
    // The argument may refer to the very element of sublayers_ that erase removes, so this copy
    // keeps both the pointer and the layer alive.
    auto keep = layer;
    if (auto old = layer->superlayer()) {
        auto& s = old->sublayers_;
        auto it = std::find(s.begin(), s.end(), layer);
        if (it != s.end()) {
            // Erasing an earlier sibling shifts the target left: in [a, b, c], moving a to index 2
            // becomes index 1 and gives [b, a, c].
            if (old.get() == this && std::size_t(it - s.begin()) < index) --index;
            s.erase(it);
        }
    }
    index = std::min(index, sublayers_.size());
    sublayers_.insert(sublayers_.begin() + std::ptrdiff_t(index), keep);
    keep->superlayer_ = weak_from_this();
}

void CALayer::removeFromSuperlayer() {
    auto parent = superlayer();
    if (!parent) return;
    // The parent may hold the last reference, and superlayer_ is still written after the erase.
    auto keep = shared_from_this();
    auto& s = parent->sublayers_;
    s.erase(std::remove(s.begin(), s.end(), keep), s.end());
    superlayer_.reset();
}

void CALayer::draw(CGContext& context) {
    if (delegate_) delegate_->drawLayer(*this, context);
}

std::shared_ptr<CAAction> CALayer::action(const std::string&) const { return nullptr; }

void CALayer::renderBody(CGContext& ctx) {
    CGRect b = bounds_;
    CGPath outline = cornerRadius_ > 0 ? CGPath::roundedRect(b, cornerRadius_, cornerRadius_) : CGPath::rect(b);
    if (backgroundColor_) {
        ctx.setFillColor(*backgroundColor_);
        ctx.beginPath();
        ctx.addPath(outline);
        ctx.fillPath();
    }
    ctx.saveGState();
    if (masksToBounds_) {
        ctx.beginPath();
        ctx.addPath(outline);
        ctx.clip();
    }
    // Saves the content leaves open are closed here, so one view cannot unbalance the next.
    int depth = ctx.gStateDepth();
    // The depth is taken before this save, so content that leaves one save open is closed by two
    // restores.
    ctx.saveGState();
    draw(ctx);
    while (ctx.gStateDepth() > depth) ctx.restoreGState();
    // Loops over a copy, so drawing that adds or removes sublayers cannot invalidate the
    // iteration.
    for (const auto& sub : std::vector<std::shared_ptr<CALayer>>(sublayers_)) {
        if (sub->hidden_) continue;
        ctx.saveGState();
        ctx.concatenate(sub->transformToSuperlayer());
        sub->render(ctx);
        ctx.restoreGState();
    }
    ctx.restoreGState();
    if (borderWidth_ > 0) {
        // A stroke straddles its path, so the path moves in by half the width: width 4 with corner
        // radius 6 strokes at inset 2 with radius 4, and the outer edge lands on the bounds.
        CGFloat inset = borderWidth_ / 2;
        CGRect r = b.insetBy(inset, inset);
        if (!r.isNull()) {
            CGFloat radius = std::max(0.0, cornerRadius_ - inset);
            ctx.saveGState();
            ctx.setStrokeColor(borderColor_);
            ctx.setLineWidth(borderWidth_);
            ctx.beginPath();
            ctx.addPath(radius > 0 ? CGPath::roundedRect(r, radius, radius) : CGPath::rect(r));
            ctx.strokePath();
            ctx.restoreGState();
        }
    }
}

void CALayer::render(CGContext& ctx) {
    needsDisplay_ = false;
    if (hidden_ || opacity_ <= 0) return;
    ctx.saveGState();
    ctx.translateBy(-bounds_.origin.x, -bounds_.origin.y);
    bool shadow = shadowOpacity_ > 0 && shadowColor_ && !masksToBounds_;
    bool group = opacity_ < 1 || shadow;
    // Alpha and shadow are set before the group opens, so they apply once to the finished
    // composite and not to each overlapping shape.
    if (group) {
        ctx.setAlpha(opacity_);
        if (shadow) ctx.setShadow(shadowOffset_, shadowRadius_, shadowColor_->copy(shadowColor_->alpha * shadowOpacity_));
        ctx.beginTransparencyLayer();
    }
    renderBody(ctx);
    if (group) ctx.endTransparencyLayer();
    ctx.restoreGState();
}
