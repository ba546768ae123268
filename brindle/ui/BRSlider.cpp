/*
 * Maps a horizontal touch to a position, passes it through the inherited value rule and paints the
 * track, its filled part, the indicator and the texts. Drawing uses the position recomputed from
 * the stored value, so with allowed values the indicator jumps between them instead of following
 * the finger. drawFlatSlider also stores sliderHeight, worked out from the height of the name.
 */
#include "brindle/ui/BRSlider.hpp"

#include <algorithm>

#include "brindle/internals/BRLog.hpp"
#include "brindle/ui/BRStylist.hpp"
#include "platform/coregraphics/UIGraphics.hpp"
#include "platform/uikit/UIBezierPath.hpp"
#include "platform/uikit/NSStringDrawing.hpp"

namespace {
UIColor themed(const std::optional<UIColor>& c, UIColor midnight, UIColor basic) {
    if (c) return *c;
    return BRStylist::sharedInstance().theme() == BRTheme::midnight ? midnight : basic;
}
UIColor grey(double w) { return UIColor::white(w, 1); }
}  // namespace

BRSlider::BRSlider(std::string property, double value, ClosedRange<double> range, double taper, std::string format,
                   UIColor c, CGRect frame, Callback callback)
    : BRPropertyControl(std::move(property), value, range, taper, std::move(format), frame, std::move(callback)),
      color(BRStylist::sharedInstance().nextColor()) {
    color = c;
    setBackgroundColor(UIColor::clear());
}

BRSlider::BRSlider(CGRect frame) : BRPropertyControl(frame), color(BRStylist::sharedInstance().nextColor()) {}

BRSlider::BRSlider(const NSCoder& coder) : BRPropertyControl(coder), color(BRStylist::sharedInstance().nextColor()) {
    setBackgroundColor(UIColor::clear());
    setUserInteractionEnabled(true);
    setContentMode(UIViewContentMode::redraw);
}

void BRSlider::touchesBegan(const UITouchSet& touches, UIEvent* event) {
    // The base sets the dragging flag and then calls this class's touchesMoved, so the value is
    // updated and reported before touchBeganCallback runs.
    BRPropertyControl::touchesBegan(touches, event);
    touchBeganCallback();
}

void BRSlider::touchesMoved(const UITouchSet& touches, UIEvent* event) {
    if (auto touch = touches.first()) {
        CGPoint p = touch->location(this);
        setLastTouch(p);
        double iw = indicatorWidth();
        // k is the indicator's centre when its border touches the left edge: an indicator 40 wide
        // with a border of 4 gives 22.
        double k = (iw + sliderBorderWidth) / 2;
        double span = bounds().width() - k;
        // In a view 200 wide with k 22 the span is 178, and x 111 gives 0.5. A view no wider than
        // k gives 0 instead of dividing by zero or a negative span.
        setVal(span > 0 ? (p.x - k) / span : 0);
        // Must come before the taper is applied: a finger left of k gives a negative position,
        // which has no value under a fractional taper.
        setVal(std::clamp(val(), 0.0, 1.0));
        setValueFromPosition(val());
        callback()(value());
    }
    BRPropertyControl::touchesMoved(touches, event);
}

void BRSlider::touchesEnded(const UITouchSet& touches, UIEvent*) {
    if (!touches.empty()) {
        setIsDragging(false);
        setNeedsDisplay();
    }
    // Runs for an empty touch set too, unlike the reset of the dragging flag.
    touchEndedCallback();
}

void BRSlider::touchesCancelled(const UITouchSet&, UIEvent*) { touchCancelledCallback(); }

void BRSlider::draw(const CGRect& rect) {
    CGContext* ctx = UIGraphicsGetCurrentContext();
    if (!ctx) {
        BRLog("No current graphics context");
        return;
    }
    ctx->clear(rect);
    drawFlatSlider(val(), initialValue(), property(), valueText());
}

void BRSlider::drawFlatSlider(double p, double, const std::string& propertyName, const std::string& currentValueText) {
    CGContext* ctx = UIGraphicsGetCurrentContext();
    if (!ctx) {
        BRLog("No current graphics context");
        return;
    }
    const CGRect f = frame();
    const double W = f.width(), H = f.height(), s = sliderBorderWidth;
    const UIColor T = themed(textColor, UIColor::white(), grey(0.3));

    NSParagraphStyle left;
    left.alignment = NSTextAlignment::left;
    NSStringAttributes nameAttributes{labelFont(), T, left};
    NSString name(propertyName);
    double hL = name.boundingRect({W, 1e7}, NSStringDrawingOptions::usesLineFragmentOrigin, nameAttributes).height();
    // The name is measured first because the track gets the height it leaves: H 80 and a name 20
    // high give 80 - 25 - 5 = 50. The limit of 0 covers views too short for both.
    sliderHeight = std::max(0.0, H - (hL + 5) - 5);

    const double iw = indicatorWidth();
    const double k = (iw + s) / 2;
    const double cr = sliderStyle == BRSliderStyle::tabIndicator ? iw / 4 : iw / 2;
    // The text area is inset by the corner radius on both sides, so the name and the value start
    // clear of the rounded ends.
    const CGRect A{cr, 2 * s, W - 2 * cr, H - 4 * s};
    ctx->saveGState();
    ctx->clip(A);
    name.draw(CGRect{A.origin.x, A.origin.y + sliderHeight, A.size.width, hL}, nameAttributes);
    ctx->restoreGState();

    // The centre travels between k and W - k, which keeps the indicator's border in view at both
    // ends: with W 200 and k 22, p 0.5 lands at 22 + 156 * 0.5 = 100.
    const double ix = p < 0 ? k : p >= 1 ? W - k : k + (W - 2 * k) * p;
    UIBezierPath track = UIBezierPath::roundedRect(CGRect{s / 2, 1.5 * s, W - s, sliderHeight}, cr);
    themed(bgColor, grey(0.7), grey(0.3)).setFill();
    track.fill();
    track.setLineWidth(s);

    // With ix 100, iw 40 and s 4 the fill ends at 2 + 120 = 122, exactly the outer edge of the
    // indicator's border. Near the left end e is held at iw, and the short piece is rounded at all
    // four corners.
    const double e = std::max(ix, iw);
    UIRectCorner corners = ix >= iw ? UIRectCorner::topLeft | UIRectCorner::bottomLeft : UIRectCorner::allCorners;
    UIBezierPath filled =
        UIBezierPath::roundedRect(CGRect{s / 2, 1.5 * s, e + iw / 2, sliderHeight - s}, corners, CGSize{cr, cr});
    color.withAlphaComponent(0.6).setFill();
    filled.fill();

    themed(sliderBorderColor, grey(0.9), grey(0.2)).setStroke();
    // Stroked after the filled part so that the border covers its edges; the indicator then goes
    // on top of both.
    track.stroke();

    const UIColor indicatorBorder = themed(indicatorBorderColor, UIColor::white(), grey(0.3));
    UIBezierPath indicator = UIBezierPath::roundedRect(CGRect{ix - iw / 2, s, iw, sliderHeight}, cr);
    color.setFill();
    indicator.fill();
    indicator.setLineWidth(s);
    indicatorBorder.setStroke();
    indicator.stroke();

    if (showsValueBubble && isDragging()) {
        NSParagraphStyle centred;
        centred.alignment = NSTextAlignment::center;
        NSStringAttributes a{bubbleFont(), T, centred};
        NSString text(currentValueText);
        CGRect m = text.boundingRect({W, 1e7}, NSStringDrawingOptions::usesLineFragmentOrigin, a);
        double tw = m.width(), th = m.height();
        double bw = tw + 10, bh = th + 2;
        const double vb = valueBubbleBorderWidth;
        // Centred on the indicator, not the finger, then moved inside the view: ix 22 with bw 50
        // and vb 1 gives -4, which becomes 1.
        double x = ix - bw / 2 - vb;
        if (x < 0)
            x = vb;
        else if (x + bw > bounds().width())
            x = bounds().width() - bw - vb;
        double y = s - th - 10;
        UIBezierPath bubble = UIBezierPath::roundedRect(CGRect{x, y, bw, bh}, 2);
        color.setFill();
        bubble.fill();
        bubble.setLineWidth(vb);
        indicatorBorder.setStroke();
        bubble.stroke();
        ctx->saveGState();
        ctx->clip(CGRect{0, 0, W, H});
        text.draw(CGRect{x + (bw - tw) / 2, y + 1, tw, th}, a);
        ctx->restoreGState();
    } else if (!showsValueBubble) {
        // With the bubble turned off, the value shares the row under the track with the name, one
        // at the right and one at the left. With it turned on, the value is drawn only during a
        // drag.
        NSParagraphStyle right;
        right.alignment = NSTextAlignment::right;
        NSStringAttributes a{valueFont(), T, right};
        NSString text(currentValueText);
        double tv = text.boundingRect({A.size.width, 1e7}, NSStringDrawingOptions::usesLineFragmentOrigin, a).height();
        ctx->saveGState();
        ctx->clip(A);
        text.draw(CGRect{A.origin.x, A.origin.y + sliderHeight, A.size.width, tv}, a);
        ctx->restoreGState();
    }
}
