#pragma once
// A context that paints nothing and records every operation with the state it ran under, so
// tests check geometry exactly: paths in user space and device space, colours, widths, shadow,
// clip, alpha and blend mode.
#include "platform/coregraphics/CGContext.hpp"
#include "platform/coregraphics/TextLayout.hpp"

struct CGRecordedOperation {
    enum class Kind { fill, stroke, clear, gradient, image, text, beginLayer, endLayer };
    Kind kind;
    CGGState state;               // transform, colours, widths, alpha, blend, shadow, clip
    CGPath devicePath;            // fill, stroke
    CGPathFillRule fillRule = CGPathFillRule::winding;
    CGRect rect;                  // clear (device), image and text (user)
    std::shared_ptr<const CGGradient> gradient;
    CGPoint start, end;           // gradient, user space
    CGGradientDrawingOptions options = CGGradientDrawingOptions::none;
    CGTextRun text;               // text (its layout pointer is not kept)
    std::vector<TextLine> lines;  // text: its lines as laid out, relative to `rect`'s origin

    // The path in the user space of the operation.
    CGPath path() const;
    // The user-space path's bounds, without control points.
    CGRect bounds() const;
    CGColor color() const { return kind == Kind::stroke ? state.strokeColor : state.fillColor; }
};

class CGRecordingContext : public CGContext {
public:
    explicit CGRecordingContext(CGSize sizeInPoints = {1024, 768}, CGFloat baseScale = 1);
    const std::vector<CGRecordedOperation>& operations() const { return ops_; }
    // Only the operations of one kind, in order.
    std::vector<CGRecordedOperation> operations(CGRecordedOperation::Kind kind) const;
    void clearRecording() { ops_.clear(); }

protected:
    void backendClip(const CGPath&, CGPathFillRule) override {}
    void backendFill(const CGPath& devicePath, CGPathFillRule rule) override;
    void backendStroke(const CGPath& devicePath) override;
    void backendClear(const CGRect& deviceRect) override;
    void backendGradient(const CGGradient& g, CGPoint start, CGPoint end, CGGradientDrawingOptions o) override;
    void backendImage(const CGImage& image, const CGRect& rect) override;
    void backendText(const CGTextRun& run) override;
    void backendBeginLayer(const CGGState& outer) override;
    void backendEndLayer(const CGGState& outer) override;

private:
    CGRecordedOperation& record(CGRecordedOperation::Kind kind);
    std::vector<CGRecordedOperation> ops_;
};
