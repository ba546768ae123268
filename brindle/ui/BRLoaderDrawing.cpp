/*
 * Drawing helpers that stroke or write into the current graphics context, with sizes passed in as
 * plain numbers. Fallback colours are chosen from the theme at the moment of the call, so a later
 * theme change needs a new resolve().
 */
#include "brindle/ui/BRLoaderDrawing.hpp"

#include "brindle/ui/BRStylist.hpp"
#include "platform/coregraphics/UIGraphics.hpp"

BRLoaderColors BRLoaderColors::resolve(const std::optional<UIColor>& bg, const std::optional<UIColor>& text,
                                       const std::optional<UIColor>& border) {
    const bool midnight = BRStylist::sharedInstance().theme() == BRTheme::midnight;
    return {bg.value_or(UIColor::white(midnight ? 0.7 : 0.8, 1)),
            text.value_or(midnight ? UIColor::white() : UIColor::white(0.3, 1)),
            border.value_or(midnight ? UIColor::white(1, 0.8) : UIColor::white(0.3, 0.8))};
}

// The returned areas are the full upper and lower halves of the column, larger than the arrows
// drawn in them. With H = 100 the down arrow spans y 58 to 88 and the up arrow 12 to 42.
BRLoaderArrows BRDrawLoaderArrows(double W, double H, double b, const UIColor& colour) {
    colour.setStroke();
    BRLoaderArrows areas{UIBezierPath(CGRect{0.9 * W, 0, 0.07 * W, 0.5 * H}),
                         UIBezierPath(CGRect{0.9 * W, 0.5 * H, 0.07 * W, 0.5 * H})};
    // One rounded triangle; `up` points it at the top of R instead of the bottom.
    auto arrow = [&](const CGRect& R, bool up) {
        const double base = up ? R.maxY() : R.minY(), tip = up ? R.minY() : R.maxY();
        // Signed step of 1.5 from the base towards the tip, so one outline serves both directions.
        const double in = up ? -1.5 : 1.5;
        UIBezierPath p;
        p.move({R.minX() + 1.5, base});
        p.addLine({R.maxX() - 1.5, base});
        // Both control points sit on the sharp corner, which rounds it off. The last curve ends at
        // the starting point, so the outline closes by itself.
        p.addCurve({R.maxX() - 1.5, base + in}, {R.maxX(), base}, {R.maxX(), base});
        p.addLine({R.midX() + 1.5, tip - in});
        p.addCurve({R.midX() - 1.5, tip - in}, {R.midX(), tip}, {R.midX(), tip});
        p.addLine({R.minX() + 1.5, base + in});
        p.addCurve({R.minX() + 1.5, base}, {R.minX(), base}, {R.minX(), base});
        p.setLineWidth(b);
        p.stroke();
    };
    arrow({0.9 * W, 0.58 * H, 0.07 * W, 0.3 * H}, false);
    arrow({0.9 * W, 0.12 * H, 0.07 * W, 0.3 * H}, true);
    return areas;
}

void BRDrawTextCentredVertically(const std::string& text, const CGRect& rect, const NSStringAttributes& a) {
    CGContext* ctx = UIGraphicsGetCurrentContext();
    if (!ctx) return;
    NSString s(text);
    // The huge height lets the text wrap to the width without a limit on lines. Text 30 high in a
    // rectangle of 20 starts 5 above it, and the clip cuts 5 at each end.
    const double th = s.boundingRect({rect.width(), 1e7}, NSStringDrawingOptions::usesLineFragmentOrigin, a).height();
    // Saving the state keeps the clip from affecting later drawing.
    ctx->saveGState();
    ctx->clip(rect);
    s.draw(CGRect{rect.minX(), rect.minY() + (rect.height() - th) / 2, rect.width(), th}, a);
    ctx->restoreGState();
}

void BRStrokeLoaderBorder(double W, double H, double b, const UIColor& colour) {
    // A stroke is centred on its path, so with b = 2 an inset of 1 makes the line cover 0 to 2,
    // fully inside the bounds.
    UIBezierPath p = UIBezierPath::roundedRect(CGRect{b / 2, b / 2, W - b, H - b}, 3);
    colour.setStroke();
    p.setLineWidth(b);
    p.stroke();
}

void BRStrokeLoaderDivider(double x, double H, double b, const UIColor& colour) {
    UIBezierPath p;
    // Starting at b and ending at H - b keeps the divider clear of the border's own thickness.
    p.move({x, b});
    p.addLine({x, H - b});
    colour.setStroke();
    p.setLineWidth(0.5 * b);
    p.stroke();
}
