/*
 * Adds a path and its paint settings to CALayer. The setters only store values; draw reads them
 * whenever the layer is rendered and takes the place of the delegate's drawing, while background,
 * sublayers, border, opacity and shadow still come from the base class.
 */
#pragma once
// A layer that draws one path: filled (default black) and stroked (default none).
#include "platform/quartzcore/CALayer.hpp"

class CAShapeLayer : public CALayer {
public:
    CAShapeLayer() = default;
    // `init(layer:)`: the base properties and the shape's.
    CAShapeLayer(const CAShapeLayer& other) = default;
    // Hides CALayer::layer(), so callers get the derived type and can set the path directly.
    static std::shared_ptr<CAShapeLayer> layer() { return std::make_shared<CAShapeLayer>(); }

    const std::optional<CGPath>& path() const { return path_; }
    void setPath(std::optional<CGPath> p) { path_ = std::move(p); }
    std::optional<CGColor> fillColor() const { return fillColor_; }
    void setFillColor(std::optional<CGColor> c) { fillColor_ = c; }
    std::optional<CGColor> strokeColor() const { return strokeColor_; }
    void setStrokeColor(std::optional<CGColor> c) { strokeColor_ = c; }
    CGFloat lineWidth() const { return lineWidth_; }
    void setLineWidth(CGFloat w) { lineWidth_ = w; }
    CGLineCap lineCap() const { return lineCap_; }
    void setLineCap(CGLineCap c) { lineCap_ = c; }
    CGLineJoin lineJoin() const { return lineJoin_; }
    void setLineJoin(CGLineJoin j) { lineJoin_ = j; }
    CGPathFillRule fillRule() const { return fillRule_; }
    void setFillRule(CGPathFillRule r) { fillRule_ = r; }

    void draw(CGContext& context) override;

private:
    std::optional<CGPath> path_;
    std::optional<CGColor> fillColor_ = CGColor::black();
    // Empty means no stroke, so the default lineWidth_ of 1 shows nothing until a colour is set.
    std::optional<CGColor> strokeColor_;
    CGFloat lineWidth_ = 1;
    CGLineCap lineCap_ = CGLineCap::butt;
    CGLineJoin lineJoin_ = CGLineJoin::miter;
    CGPathFillRule fillRule_ = CGPathFillRule::winding;
};
