#pragma once
// A layer: the drawn surface of a view, with background, border, corner radius, clipping,
// opacity, shadow and ordered sublayers, rendered into a graphics context.
// Decided here:
// - No implicit animations: `action(forKey:)` answers null and property changes take effect at once.
// - Geometry: `position` is where `anchorPoint` (default the centre) of `bounds` sits in the
//   superlayer; `affineTransform` turns the layer about that point; `frame` is derived.
// - Rendering order: shadow, background (rounded by `cornerRadius`), content (`draw(in:)`, the
//   delegate's drawing), sublayers in order, border on top, inside the bounds. The content
//   draws in its own saved state; saves it leaves open are closed after it.
// - `masksToBounds` clips content and sublayers to the rounded bounds and drops the shadow.
// - The shadow (opacity > 0) falls from the layer's drawn alpha (content, sublayers, border);
//   `shadowPath` is kept for callers but does not shape it. `shadowRadius` is the context's blur
//   (standard deviation radius / 2).
// - `opacity` below 1 composites the layer and its sublayers as one.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/coregraphics/CGContext.hpp"

class CALayer;

// What a layer asks to draw its content: in the platform this is the view.
class CALayerDelegate {
public:
    virtual ~CALayerDelegate() = default;
    virtual void drawLayer(CALayer& layer, CGContext& context) = 0;
};

class CAAction {
public:
    virtual ~CAAction() = default;
};

class CALayer : public std::enable_shared_from_this<CALayer> {
public:
    CALayer() = default;
    // `init(layer:)`: copies the other layer's properties, not its sublayers, superlayer or delegate.
    CALayer(const CALayer& other);
    CALayer& operator=(const CALayer&) = delete;
    virtual ~CALayer();
    static std::shared_ptr<CALayer> layer() { return std::make_shared<CALayer>(); }

    // Geometry.
    CGRect bounds() const { return bounds_; }
    void setBounds(const CGRect& b);
    CGPoint position() const { return position_; }
    void setPosition(CGPoint p) { position_ = p; }
    CGPoint anchorPoint() const { return anchorPoint_; }
    void setAnchorPoint(CGPoint p) { anchorPoint_ = p; }
    CGAffineTransform affineTransform() const { return transform_; }
    void setAffineTransform(const CGAffineTransform& t) { transform_ = t; }
    CGRect frame() const;
    void setFrame(const CGRect& f);
    // Maps from this layer's bounds space to its superlayer's.
    CGAffineTransform transformToSuperlayer() const;

    // Look.
    std::optional<CGColor> backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<CGColor> c) { backgroundColor_ = c; }
    CGFloat borderWidth() const { return borderWidth_; }
    void setBorderWidth(CGFloat w) { borderWidth_ = w; }
    CGColor borderColor() const { return borderColor_; }
    void setBorderColor(const CGColor& c) { borderColor_ = c; }
    CGFloat cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(CGFloat r) { cornerRadius_ = r; }
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool m) { masksToBounds_ = m; }
    float opacity() const { return opacity_; }
    void setOpacity(float o) { opacity_ = o; }
    bool isHidden() const { return hidden_; }
    void setHidden(bool h) { hidden_ = h; }
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool o) { opaque_ = o; }
    bool drawsAsynchronously() const { return drawsAsynchronously_; }
    void setDrawsAsynchronously(bool d) { drawsAsynchronously_ = d; }
    CGFloat contentsScale() const { return contentsScale_; }
    void setContentsScale(CGFloat s) { contentsScale_ = s; }
    bool needsDisplayOnBoundsChange() const { return needsDisplayOnBoundsChange_; }
    void setNeedsDisplayOnBoundsChange(bool n) { needsDisplayOnBoundsChange_ = n; }
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }

    // Shadow.
    std::optional<CGColor> shadowColor() const { return shadowColor_; }
    void setShadowColor(std::optional<CGColor> c) { shadowColor_ = c; }
    float shadowOpacity() const { return shadowOpacity_; }
    void setShadowOpacity(float o) { shadowOpacity_ = o; }
    CGSize shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(CGSize o) { shadowOffset_ = o; }
    CGFloat shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(CGFloat r) { shadowRadius_ = r; }
    const std::optional<CGPath>& shadowPath() const { return shadowPath_; }
    void setShadowPath(std::optional<CGPath> p) { shadowPath_ = std::move(p); }

    // Tree.
    const std::vector<std::shared_ptr<CALayer>>& sublayers() const { return sublayers_; }
    std::shared_ptr<CALayer> superlayer() const { return superlayer_.lock(); }
    // Moves `layer` here from any other superlayer; a layer cannot hold itself or an ancestor.
    void addSublayer(const std::shared_ptr<CALayer>& layer);
    void insertSublayer(const std::shared_ptr<CALayer>& layer, std::size_t index);
    void removeFromSuperlayer();

    // Drawing.
    CALayerDelegate* delegate() const { return delegate_; }
    // Not owned: the delegate (the view) owns this layer and clears itself before it goes.
    void setDelegate(CALayerDelegate* d) { delegate_ = d; }
    void setNeedsDisplay() { needsDisplay_ = true; }
    bool needsDisplay() const { return needsDisplay_; }
    // The content: asks the delegate; subclasses draw their own.
    virtual void draw(CGContext& context);
    // Draws this layer and its sublayers with the bounds' origin at the context's origin.
    void render(CGContext& context);
    virtual std::shared_ptr<CAAction> action(const std::string& key) const;

protected:
    // Content, sublayers and border: what the shadow falls from.
    void renderBody(CGContext& context);

private:
    CGRect bounds_;
    CGPoint position_;
    CGPoint anchorPoint_{0.5, 0.5};
    CGAffineTransform transform_;
    std::optional<CGColor> backgroundColor_;
    CGFloat borderWidth_ = 0;
    CGColor borderColor_ = CGColor::black();
    CGFloat cornerRadius_ = 0;
    bool masksToBounds_ = false;
    float opacity_ = 1;
    bool hidden_ = false;
    bool opaque_ = false;
    bool drawsAsynchronously_ = false;
    CGFloat contentsScale_ = 1;
    bool needsDisplayOnBoundsChange_ = false;
    std::string name_;
    std::optional<CGColor> shadowColor_ = CGColor::black();
    float shadowOpacity_ = 0;
    CGSize shadowOffset_{0, -3};
    CGFloat shadowRadius_ = 3;
    std::optional<CGPath> shadowPath_;
    std::vector<std::shared_ptr<CALayer>> sublayers_;
    std::weak_ptr<CALayer> superlayer_;
    CALayerDelegate* delegate_ = nullptr;
    bool needsDisplay_ = false;
};
