/*
 * Keeps a list of titles and one selected index, and derives the segments' geometry from the
 * bounds and the number of titles. A touch is matched to a segment when it ends, and the
 * value-changed actions are sent from there; setSelectedSegmentIndex() called from code sends
 * none. draw() takes its rectangles from rectForSegment() and its fonts from titleFont(), so the
 * methods that change titles, fonts or selection ask for a redraw.
 */
#include "platform/uikit/UISegmentedControl.hpp"

#include <algorithm>

#include "platform/coregraphics/CGContext.hpp"
#include "platform/coregraphics/UIGraphics.hpp"
#include "platform/uikit/NSStringDrawing.hpp"
#include "platform/uikit/UITouch.hpp"

UISegmentedControl::UISegmentedControl(std::vector<std::string> items, CGRect frame)
    : UIControl(frame), titles_(std::move(items)) {
    layer()->setBorderColor(tintColor.cgColor());
    layer()->setBorderWidth(1);
    layer()->setCornerRadius(4);
}

void UISegmentedControl::insertSegment(const std::string& title, long at) {
    // Out-of-range positions go to the nearer end: with three segments, -1 inserts at the front
    // and 9 appends.
    at = std::clamp(at, 0L, numberOfSegments());
    titles_.insert(titles_.begin() + at, title);
    // Keeps the same title selected: with index 1 selected, inserting at 0 or 1 makes it 2.
    // noSegment is below any clamped position and stays as it is.
    if (selected_ >= at) ++selected_;
    setNeedsDisplay();
}

void UISegmentedControl::removeAllSegments() {
    titles_.clear();
    selected_ = noSegment;
    setNeedsDisplay();
}

std::string UISegmentedControl::titleForSegment(long index) const {
    return index >= 0 && index < numberOfSegments() ? titles_[std::size_t(index)] : std::string();
}

void UISegmentedControl::setTitle(const std::string& title, long forSegment) {
    if (forSegment < 0 || forSegment >= numberOfSegments()) return;
    titles_[std::size_t(forSegment)] = title;
    setNeedsDisplay();
}

void UISegmentedControl::setSelectedSegmentIndex(long index) {
    selected_ = index >= 0 && index < numberOfSegments() ? index : noSegment;
    setNeedsDisplay();
}

void UISegmentedControl::setTitleTextAttributes(std::optional<UIFont> font, UIControlState state) {
    // Passing no font removes the state's own entry, so titleFont() falls back to the normal
    // state's.
    if (font)
        fonts_.insert_or_assign(unsigned(state), *font);
    else
        fonts_.erase(unsigned(state));
    setNeedsDisplay();
}

std::optional<UIFont> UISegmentedControl::titleFont(UIControlState state) const {
    if (auto it = fonts_.find(unsigned(state)); it != fonts_.end()) return it->second;
    if (auto it = fonts_.find(unsigned(UIControlState::normal)); it != fonts_.end()) return it->second;
    return std::nullopt;
}

CGRect UISegmentedControl::rectForSegment(long index) const {
    const CGRect b = bounds();
    // Avoids dividing by zero when there are no segments. With three in a width of 300, index 2
    // starts 200 from the left edge.
    const CGFloat w = numberOfSegments() > 0 ? b.width() / CGFloat(numberOfSegments()) : 0;
    return {b.minX() + CGFloat(index) * w, b.minY(), w, b.height()};
}

long UISegmentedControl::segmentAt(CGPoint p) const {
    const CGRect b = bounds();
    // The right and bottom edges are outside. With zero width no point passes, so the division
    // below is not reached.
    if (numberOfSegments() == 0 || p.x < b.minX() || p.x >= b.maxX() || p.y < b.minY() || p.y >= b.maxY())
        return noSegment;
    // In a width of 300 with three segments, 250 gives 2.5 and so index 2; the minimum guards
    // against rounding up to 3 at the right edge.
    return std::min(numberOfSegments() - 1, long((p.x - b.minX()) / b.width() * CGFloat(numberOfSegments())));
}

bool UISegmentedControl::beginTracking(UITouch&, UIEvent*) { return numberOfSegments() > 0; }

void UISegmentedControl::endTracking(UITouch* touch, UIEvent* event) {
    // Without a touch there is no point to test, so the selection stays.
    if (!touch) return;
    const long hit = segmentAt(touch->location(this));
    if (hit == noSegment || hit == selected_) return;
    // Stored before the actions are sent, because receivers read the new index from the control.
    setSelectedSegmentIndex(hit);
    sendActions(UIControlEvents::valueChanged, event);
}

void UISegmentedControl::draw(const CGRect&) {
    CGContext* ctx = UIGraphicsGetCurrentContext();
    if (!ctx) return;
    const UIColor background = backgroundColor().value_or(UIColor(0, 0, 0, 0));
    NSParagraphStyle centred;
    centred.alignment = NSTextAlignment::center;
    for (long i = 0; i < numberOfSegments(); ++i) {
        const CGRect r = rectForSegment(i);
        const bool on = i == selected_;
        // Filled first, so that the separator and title are drawn over it.
        if (on) {
            ctx->setFillColor(tintColor.cgColor());
            ctx->fill(r);
        }
        // Each line sits on a segment's left edge; the first has none, as the layer's border is
        // there.
        if (i > 0) {
            ctx->setStrokeColor(tintColor.cgColor());
            ctx->setLineWidth(1);
            ctx->strokeLineSegments({{r.minX(), r.minY()}, {r.minX(), r.maxY()}});
        }
        const UIFont font = titleFont(on ? UIControlState::selected : UIControlState::normal)
                                .value_or(UIFont::systemFont(13));
        // A background that is unset or fully transparent would leave the selected title
        // invisible, so white is used then.
        const UIColor text = on ? (background.cgColor().alpha > 0 ? background : UIColor(1, 1, 1, 1)) : tintColor;
        NSStringAttributes a{font, text, centred};
        const NSString title(titles_[std::size_t(i)]);
        const CGSize size = title.size(a);
        // Leaves 2 points free on each side and centres vertically: text 16 high in a segment 30
        // high starts 7 below its top.
        title.draw(CGRect{r.minX() + 2, r.midY() - size.height / 2, r.width() - 4, size.height}, a);
    }
}
