/*
 * Draws a preset selector and turns touches into a choice from the list. Drawing and touch
 * handling depend on each other: drawPresetLoader records the outlines of the arrows, and
 * touchesBegan tests the touch point against those from the latest drawing. A choice changes
 * currentIndex_, passes through wrap, is reported to the callback, and then requests a redraw that
 * shows the new name.
 */
#include "brindle/ui/BRPresetLoaderView.hpp"

#include "brindle/ui/BRLoaderDrawing.hpp"
#include "brindle/ui/BRStylist.hpp"

BRPresetLoaderView::BRPresetLoaderView(std::vector<std::string> list, CGRect frame, UIFont f, CGFloat size,
                                       std::int64_t initialIndex, Callback cb)
    : UIView(frame), presets(std::move(list)), callback(std::move(cb)), fontSize(size), font(std::move(f)) {
    setBackgroundColor(UIColor::clear());
    // An index outside the list, such as -1 or 3 for three presets, selects nothing, and draw then
    // shows None.
    if (!presets.empty() && initialIndex >= 0 && initialIndex < std::int64_t(presets.size())) {
        isPresetLoaded_ = true;
        currentIndex_ = initialIndex;
        setNeedsDisplay();
    }
}

BRPresetLoaderView::BRPresetLoaderView(CGRect frame) : UIView(frame) {
    presets = {"Preset One", "Preset Two", "Preset Three"};
    setBackgroundColor(UIColor::clear());
    setContentMode(UIViewContentMode::redraw);
}

BRPresetLoaderView::BRPresetLoaderView(const NSCoder& coder) : UIView(coder) {
    presets = {"Preset One", "Preset Two", "Preset Three"};
    setBackgroundColor(UIColor::clear());
    setContentMode(UIViewContentMode::redraw);
}

// Goes round by one place: with three presets, -1 becomes 2 and 3 becomes 0. A larger overshoot is
// not carried over, so 6 also becomes 0. Callers rule out an empty list first, as no valid index
// exists for it.
void BRPresetLoaderView::wrap() {
    const auto count = std::int64_t(presets.size());
    if (currentIndex_ < 0) currentIndex_ = count - 1;
    if (currentIndex_ >= count) currentIndex_ = 0;
}

void BRPresetLoaderView::touchesBegan(const UITouchSet& touches, UIEvent*) {
    auto t = touches.first();
    if (!t || presets.empty()) return;
    isPresetLoaded_ = false;
    const CGPoint p = t->location(this);
    const bool up = upOuterPath.contains(p), down = downOuterPath.contains(p);
    // An index that a shorter list left behind counts as 0.
    if ((up || down) && !indexValid()) currentIndex_ = 0;
    // The up arrow moves towards the start of the list, the down arrow towards its end.
    if (up) currentIndex_ -= 1, isPresetLoaded_ = true;
    if (down) currentIndex_ += 1, isPresetLoaded_ = true;
    wrap();
    if (isPresetLoaded_) {
        // wrap has just brought the index into range, which this lookup relies on. The callback
        // runs before the redraw is requested.
        callback(presets[std::size_t(currentIndex_)]);
        setNeedsDisplay();
    }
}

void BRPresetLoaderView::touchesMoved(const UITouchSet& touches, UIEvent*) {
    auto t = touches.first();
    if (!t || presets.empty()) return;
    const CGPoint p = t->location(this);
    if (turboScrollPath.contains(p)) {
        // Dragging left raises the index by one for each whole point moved. The fraction is cut
        // off, so 120 to 117.4 gives 2, and less than one point gives no step.
        const auto dx = std::int64_t(t->previousLocation(this).x - p.x);
        if (dx != 0) currentIndex_ += dx, isPresetLoaded_ = true;
    }
    wrap();
    if (isPresetLoaded_) {
        callback(presets[std::size_t(currentIndex_)]);
        setNeedsDisplay();
    }
}

void BRPresetLoaderView::draw(const CGRect&) {
    // The index is checked again because the list may have become shorter since the choice was
    // made.
    if (isPresetLoaded_ && indexValid())
        drawPresetLoader(presets[std::size_t(currentIndex_)], true);
    else
        drawPresetLoader(presets.empty() ? "" : "None", false);
}

void BRPresetLoaderView::drawPresetLoader(const std::string& name, bool loaded) {
    const double W = bounds().width(), H = bounds().height(), b = borderWidth_;
    const auto c = BRLoaderColors::resolve(bgColor_, textColor_, borderColor_);
    const UIColor state =
        loaded ? BRStylist::sharedInstance().colorForTrueValue() : BRStylist::sharedInstance().colorForFalseValue();
    c.background.setFill();
    // Painted first, since the state panel, texts and arrows lie on top of it.
    UIBezierPath(CGRect{b, b, W - 2 * b, H - 2 * b}).fill();
    presetOuterPath = UIBezierPath(CGRect{b, b, 0.25 * W, H - 2 * b});
    state.setFill();
    presetOuterPath.fill();
    BRStrokeLoaderDivider(0.25 * W + b, H, b, c.border);

    NSParagraphStyle centred;
    centred.alignment = NSTextAlignment::center;
    BRDrawTextCentredVertically(label, CGRect{0, 0, 0.25 * W, H}.insetBy(10, 0),
                                {UIFont::boldSystemFont(24), c.foreground, centred});
    auto arrows = BRDrawLoaderArrows(W, H, b, c.foreground);
    // Kept for touchesBegan, so the touch areas follow the current bounds each time the view is
    // drawn.
    downOuterPath = arrows.down;
    upOuterPath = arrows.up;
    NSParagraphStyle left;
    left.alignment = NSTextAlignment::left;
    // At a width of 400 the name's area begins at 100 + 16 = 116 and is 300 - 32 = 268 wide.
    BRDrawTextCentredVertically(name, CGRect{0.25 * W, 0, 0.75 * W, H}.insetBy(0.04 * W, 0),
                                {UIFont::boldSystemFont(24), c.foreground, left});
    // Stroked last, so the frame stays on top of the fills that reach its edge.
    BRStrokeLoaderBorder(W, H, b, c.border);
}
