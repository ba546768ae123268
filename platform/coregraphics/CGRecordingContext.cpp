/*
 * Turns the drawing calls a context passes to its backend into a list of operations, each with a
 * copy of the graphics state. Paths are stored in device space and mapped back to user space only
 * when asked for, using the transform saved with the operation.
 */
#include "platform/coregraphics/CGRecordingContext.hpp"

CGPath CGRecordedOperation::path() const { return devicePath.copy(state.ctm.inverted()); }

CGRect CGRecordedOperation::bounds() const {
    switch (kind) {
    case Kind::fill:
    case Kind::stroke: return path().boundingBoxOfPath();
    // For a clear this rectangle is in device space, unlike the other results.
    default: return rect;
    }
}

CGRecordingContext::CGRecordingContext(CGSize sizeInPoints, CGFloat baseScale) : CGContext(sizeInPoints, baseScale) {}

std::vector<CGRecordedOperation> CGRecordingContext::operations(CGRecordedOperation::Kind kind) const {
    std::vector<CGRecordedOperation> out;
    for (const auto& op : ops_)
        if (op.kind == kind) out.push_back(op);
    return out;
}

// The reference returned points into ops_ and holds only until the next operation is added, so
// callers fill it in at once.
CGRecordedOperation& CGRecordingContext::record(CGRecordedOperation::Kind kind) {
    ops_.push_back({});
    ops_.back().kind = kind;
    ops_.back().state = state();
    return ops_.back();
}

void CGRecordingContext::backendFill(const CGPath& devicePath, CGPathFillRule rule) {
    auto& op = record(CGRecordedOperation::Kind::fill);
    op.devicePath = devicePath;
    op.fillRule = rule;
}

void CGRecordingContext::backendStroke(const CGPath& devicePath) {
    record(CGRecordedOperation::Kind::stroke).devicePath = devicePath;
}

void CGRecordingContext::backendClear(const CGRect& deviceRect) { record(CGRecordedOperation::Kind::clear).rect = deviceRect; }

void CGRecordingContext::backendGradient(const CGGradient& g, CGPoint start, CGPoint end, CGGradientDrawingOptions o) {
    auto& op = record(CGRecordedOperation::Kind::gradient);
    // The operation owns a copy, so it does not depend on the caller's gradient.
    op.gradient = std::make_shared<CGGradient>(g);
    op.start = start;
    op.end = end;
    op.options = o;
}

void CGRecordingContext::backendImage(const CGImage&, const CGRect& rect) { record(CGRecordedOperation::Kind::image).rect = rect; }

void CGRecordingContext::backendText(const CGTextRun& run) {
    auto& op = record(CGRecordedOperation::Kind::text);
    op.text = run;
    op.lines = textLines(run.layout);
    // The lines are taken from the layout first; then the pointer is cleared in the copy, so the
    // record cannot refer to a layout that is gone.
    op.text.layout = nullptr;
    op.rect = run.rect;
}

void CGRecordingContext::backendBeginLayer(const CGGState& outer) {
    ops_.push_back({});
    ops_.back().kind = CGRecordedOperation::Kind::beginLayer;
    // Layer marks carry the state handed in, not the context's current one.
    ops_.back().state = outer;
}

void CGRecordingContext::backendEndLayer(const CGGState& outer) {
    ops_.push_back({});
    ops_.back().kind = CGRecordedOperation::Kind::endLayer;
    ops_.back().state = outer;
}
