/*
 * Paints the path as the content that renderBody asks for between background and sublayers. The
 * fill goes first, so the inner half of the stroke stays visible on top.
 */
#include "platform/quartzcore/CAShapeLayer.hpp"

void CAShapeLayer::draw(CGContext& ctx) {
    if (!path_ || path_->isEmpty()) return;
    if (fillColor_ && fillColor_->alpha > 0) {
        ctx.setFillColor(*fillColor_);
        ctx.beginPath();
        ctx.addPath(*path_);
        ctx.fillPath(fillRule_);
    }
    if (strokeColor_ && strokeColor_->alpha > 0 && lineWidth_ > 0) {
        ctx.setStrokeColor(*strokeColor_);
        ctx.setLineWidth(lineWidth_);
        ctx.setLineCap(lineCap_);
        ctx.setLineJoin(lineJoin_);
        ctx.beginPath();
        ctx.addPath(*path_);
        ctx.strokePath();
    }
}
