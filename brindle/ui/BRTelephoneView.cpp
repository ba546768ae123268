/*
 * Draws the keypad from fixed coordinates and, while drawing, records the areas that touches are
 * later tested against. A touch down picks the current key, reports it and asks for a redraw,
 * which shows a digit key as pressed; the touch up reports the same key and clears it. Drawing
 * must therefore have happened once before a key can be hit.
 */
#include "brindle/ui/BRTelephoneView.hpp"

#include "brindle/ui/BRLoaderDrawing.hpp"
#include "platform/coregraphics/UIGraphics.hpp"
#include "platform/foundation/NSException.hpp"

// The callback is called without a check, so it must hold a target: an empty std::function throws
// std::bad_function_call.
BRTelephoneView::BRTelephoneView(CGRect frame, Callback callback) : UIView(frame), callback_(std::move(callback)) {}

BRTelephoneView::BRTelephoneView(CGRect frame) : UIView(frame) {
    throw NSException("NSInvalidArgumentException", "Use BRTelephoneView(frame, callback)");
}

BRTelephoneView::BRTelephoneView(const NSCoder& coder) : UIView(coder) {
    throw NSException("NSInternalInconsistencyException", "init(coder:) has not been implemented");
}

namespace {
const UIColor kKeyColour{0.937, 0.941, 0.949, 1};

NSStringAttributes centredText(const UIFont& font, const UIColor& colour) {
    NSParagraphStyle centred;
    centred.alignment = NSTextAlignment::center;
    return {font, colour, centred};
}

// Steps 1 and 2 of a key; returns the text colour.
UIColor keyFace(bool pressed) {
    (pressed ? UIColor(0.655, 0.745, 0.804, 1) : kKeyColour).setFill();
    // The inset of 2 leaves room for the outline: half of its 2.5 width lies outside the oval, so
    // the edge ends at 0.75, still inside the 100-unit box and its clip.
    UIBezierPath oval = UIBezierPath::ovalIn(CGRect{2, 2, 96, 96});
    oval.fill();
    UIColor::lightGray().setStroke();
    oval.setLineWidth(2.5);
    oval.stroke();
    return pressed ? UIColor(1, 0.992, 0.988, 1) : UIColor::black();
}
}  // namespace

void BRTelephoneView::drawKey(const std::string& text, const std::string& numeral, bool pressed) {
    const UIColor t = keyFace(pressed);
    BRDrawTextCentredVertically(text, {0, 60, 100, 23}, centredText(UIFont::systemFont(11), t));
    BRDrawTextCentredVertically(numeral, {27, 18, 45, 46}, centredText(UIFont::systemFont(48), t));
}

void BRTelephoneView::drawCenteredKey(const std::string& numeral, bool pressed) {
    const UIColor t = keyFace(pressed);
    // With no letters below, the numeral's box starts at 27 instead of 18, which centres it in the
    // key.
    BRDrawTextCentredVertically(numeral, {27, 27, 45, 46}, centredText(UIFont::systemFont(48), t));
}

void BRTelephoneView::draw(const CGRect&) { drawTelephone(); }

void BRTelephoneView::drawTelephone() {
    CGContext* ctx = UIGraphicsGetCurrentContext();
    if (!ctx) return;
    kKeyColour.setFill();
    UIBezierPath(CGRect{1, 0, 440, 782}).fill();
    struct Key {
        const char* name;
        double x, y;
        const char* letters;  // null: a centred key
    };
    static const Key keys[] = {
        {"1", 70, 206, "\n"},       {"2", 179, 205, "A B C"}, {"3", 288, 205, "D E F"}, {"4", 70, 302, "G H I"},
        {"5", 179, 302, "J K L"},   {"6", 288, 302, "M N O"}, {"7", 70, 397, "P Q R S"}, {"8", 179, 397, "T U V"},
        {"9", 288, 397, "W X Y Z"}, {"0", 179, 494, "+"},     {"*", 70, 494, nullptr},   {"#", 288, 494, nullptr},
    };
    for (const auto& k : keys) {
        const CGRect r{k.x, k.y, 82, 82};
        // Saving and restoring around a key keeps its clip and transform from adding to those of
        // the next. The clip comes before the translation because r is in view coordinates.
        ctx->saveGState();
        ctx->clip(r);
        ctx->translateBy(k.x, k.y);
        // Shrinks the 100-unit key drawing to the 82-unit side of r.
        ctx->scaleBy(0.82, 0.82);
        // Stored in untransformed view coordinates, the ones touchesBegan gets from
        // location(this).
        keyRects_[k.name] = r;
        const bool pressed = currentKey_ == k.name;
        if (k.letters)
            drawKey(k.letters, k.name, pressed);
        else
            drawCenteredKey(k.name, pressed);
        ctx->restoreGState();
    }

    // Kept as a member, like the busy circle below, because touchesBegan tests the finger against
    // the same path.
    callCirclePath = UIBezierPath::ovalIn(CGRect{181, 603, 79, 79});
    UIColor(0.306, 0.851, 0.392, 1).setFill();
    callCirclePath.fill();
    // The handset uses canvas coordinates, not ones relative to the circle, so moving the call
    // button means shifting these points too.
    UIBezierPath handset;
    handset.move({214.75, 650.4});
    handset.addCurve({228.04, 659.02}, {220.59, 656.33}, {228.04, 659.02});
    handset.addCurve({234.15, 659.02}, {228.04, 659.02}, {231.54, 660.1});
    handset.addCurve({237.74, 653.99}, {236.75, 657.94}, {237.74, 653.99});
    handset.addLine({229.12, 647.89});
    handset.addCurve({222.65, 649.32}, {229.12, 647.89}, {225.17, 651.12});
    handset.addCurve({213.68, 640.7}, {220.14, 647.53}, {214.75, 642.86});
    handset.addCurve({215.83, 635.32}, {212.6, 638.55}, {215.83, 635.32});
    handset.addLine({210.8, 626.34});
    handset.addCurve({207.57, 627.42}, {210.8, 626.34}, {209.1, 626.43});
    handset.addCurve({204.7, 630.29}, {206.05, 628.41}, {204.7, 630.29});
    handset.addCurve({205.78, 637.11}, {204.7, 630.29}, {204.34, 634.24});
    handset.addCurve({214.75, 650.4}, {207.21, 639.99}, {208.92, 644.48});
    handset.close();
    UIColor::white().setFill();
    handset.fill();

    busyCirclePath = UIBezierPath::ovalIn(CGRect{73, 603, 79, 79});
    UIColor(1, 0.151, 0, 1).setFill();
    busyCirclePath.fill();
    BRDrawTextCentredVertically("BUSY", {73, 603, 79, 79},
                                centredText(UIFont::boldSystemFont(UIFont::labelFontSize()), UIColor::white()));

    // The history starts as ten empty strings, so before the tenth press the joined text is simply
    // shorter.
    std::string shown;
    for (auto& k : last10Presses_) shown += k;
    BRDrawTextCentredVertically(shown, {0, 52, 440, 72}, centredText(UIFont::systemFont(48), UIColor::black()));
}

void BRTelephoneView::touchesBegan(const UITouchSet& touches, UIEvent*) {
    auto t = touches.first();
    if (!t) return;
    const CGPoint p = t->location(this);
    // The hit area is the key's full square, corners included. Columns are 109 apart and rows at
    // least 95, more than the side of 82, so no two squares overlap.
    for (auto& [name, r] : keyRects_)
        if (r.contains(p)) currentKey_ = name;
    if (callCirclePath.contains(p)) currentKey_ = "CALL";
    if (busyCirclePath.contains(p)) currentKey_ = "BUSY";
    if (!currentKey_.empty()) {
        callback_(currentKey_, "down");
        // One-character names are the dial keys; "CALL" and "BUSY" are reported but stay out of
        // the display. Dropping the front before appending keeps the history at ten entries.
        if (currentKey_.size() == 1) {
            last10Presses_.erase(last10Presses_.begin());
            last10Presses_.push_back(currentKey_);
        }
    }
    setNeedsDisplay();
}

void BRTelephoneView::touchesEnded(const UITouchSet&, UIEvent*) {
    if (!currentKey_.empty()) {
        // Reports the key that was pressed, wherever the finger lifts. Clearing must come after
        // the call, which passes this very string.
        callback_(currentKey_, "up");
        currentKey_.clear();
    }
    setNeedsDisplay();
}
