/*
 * Draws the waveform and filter pickers and the pad's touch point, straight into the current
 * graphics context. Each picker builds its glyphs as paths and hands them to one stroke helper,
 * choosing the lit colour for the glyph that matches the control value and grey for the others.
 * The LFO picker scales its points to the frame, the filter icons and the touch point go through a
 * KitCanvas, and the synth picker uses raw coordinates. No state is held, so a changed value shows
 * only when the caller draws again.
 */
#include "tessaline/controls/PickerStyleKits.hpp"

#include <cmath>

#include "platform/coregraphics/UIGraphics.hpp"

namespace {
// Sets the width and cap on the caller's path and the stroke colour on the current context; both
// stay set afterwards.
void stroke(UIBezierPath& p, CGFloat width, CGLineCap cap, const UIColor& color) {
    p.setLineWidth(width);
    p.setLineCapStyle(cap);
    color.setStroke();
    p.stroke();
}
}  // namespace

LFOPickerStyleKit::Glyph LFOPickerStyleKit::litGlyph(CGFloat f) {
    // NaN needs its own test: it fails every comparison below and would otherwise light the
    // falling sawtooth.
    if (std::isnan(f) || f > 1) return none;
    // Upper bounds are inclusive: 0.3 is still sine, 0.6 square and 0.85 rising sawtooth. Negative
    // fractions light the sine too.
    if (f <= 0.3) return sine;
    if (f <= 0.6) return square;
    if (f <= 0.85) return risingSawtooth;
    return fallingSawtooth;
}

CGRect LFOPickerStyleKit::groupRect(const CGRect& frame) {
    // Adding 0.5 before floor rounds to the nearest whole size. A 198 by 40 frame at the origin
    // gives 197 × 0.99492 ≈ 196 and 39 × 0.97436 ≈ 38, so {1, 1, 196, 38}.
    return {frame.minX() + 1, frame.minY() + 1, std::floor((frame.width() - 1) * 0.99492 + 0.5),
            std::floor((frame.height() - 1) * 0.97436 + 0.5)};
}

void LFOPickerStyleKit::drawLFOWaveformPicker(const CGRect& frame, CGFloat fraction) {
    if (!UIGraphicsGetCurrentContext()) return;
    const UIColor lit{0.455, 0.624, 0.725, 1}, other{0.533, 0.533, 0.533, 1};
    const Glyph on = litGlyph(fraction);
    const CGRect g = groupRect(frame);
    // Maps fractions of the group rectangle to points, so the glyphs stretch with the frame while
    // the line width stays 2.
    auto at = [&](CGFloat fx, CGFloat fy) { return CGPoint{g.minX() + g.width() * fx, g.minY() + g.height() * fy}; };
    auto colour = [&](Glyph glyph) { return glyph == on ? lit : other; };

    UIBezierPath squareWave;
    squareWave.move(at(0.32277, 0.52381));
    for (auto [x, y] : {std::pair{0.32277, 0.33333}, {0.36913, 0.33333}, {0.36913, 0.71429}, {0.4155, 0.71429},
                        {0.4155, 0.33333}, {0.46186, 0.33333}, {0.46186, 0.52381}})
        squareWave.addLine(at(x, y));
    stroke(squareWave, 2, CGLineCap::butt, colour(square));

    UIBezierPath falling;
    falling.move(at(0.85403, 0.775));
    falling.addLine(at(0.85403, 0.375));
    falling.addLine(at(0.91973, 0.775));
    stroke(falling, 2, CGLineCap::butt, colour(fallingSawtooth));

    UIBezierPath rising;
    rising.move(at(0.66706, 0.775));
    rising.addLine(at(0.66706, 0.375));
    rising.addLine(at(0.60136, 0.775));
    stroke(rising, 2, CGLineCap::butt, colour(risingSawtooth));

    // The wave is two mirrored halves, each drawn from its outer end over a crest and down to the
    // shared trough at (0.11623, 0.75).
    UIBezierPath sineWave;
    sineWave.move(at(0.05053, 0.52333));
    sineWave.addCurve(at(0.0758, 0.325), at(0.05053, 0.52333), at(0.04548, 0.325));
    sineWave.addCurve(at(0.11623, 0.75), at(0.10612, 0.325), at(0.0758, 0.75));
    sineWave.move(at(0.18192, 0.52333));
    sineWave.addCurve(at(0.15666, 0.325), at(0.18192, 0.52333), at(0.18698, 0.325));
    sineWave.addCurve(at(0.11623, 0.75), at(0.12634, 0.325), at(0.15666, 0.75));
    stroke(sineWave, 2, CGLineCap::butt, colour(sine));
}

void FilterPickerStyleKit::drawFilterIcons(const CGRect& frame, ResizingBehavior resizing, CGFloat value) {
    KitCanvas canvas(frame, resizing, FilterPickerStyleKit::canvas);
    if (!canvas) return;
    const UIColor lit{0.537, 0.898, 0.976, 1}, other{0.333, 0.333, 0.333, 1};
    UIBezierPath lowPass;
    lowPass.move({10, 32});
    lowPass.addLine({10, 16});
    lowPass.addLine({20.34, 16});
    lowPass.addLine({32, 32});
    // The value is compared exactly, so 0 or 1.5 lights none of the three icons.
    stroke(lowPass, 2.5, CGLineCap::round, value == 1 ? lit : other);

    UIBezierPath highPass;
    highPass.move({10, 91});
    highPass.addLine({21.66, 75});
    highPass.addLine({32, 75});
    highPass.addLine({32, 91});
    stroke(highPass, 2.5, CGLineCap::round, value == 2 ? lit : other);

    UIBezierPath bandPass;
    bandPass.move({20.5, 127});
    // The right slope runs down from the peak at (20.5, 127); the second move then starts at the
    // left foot and climbs back to the same peak.
    bandPass.addCurve({30.76, 143}, {28.72, 127}, {24.58, 143});
    bandPass.addLine({31.78, 143});
    bandPass.addLine({35, 143});
    bandPass.move({6, 143});
    bandPass.addLine({9.22, 143});
    bandPass.addLine({10.24, 143});
    bandPass.addCurve({20.5, 127}, {16.42, 143}, {12.28, 127});
    stroke(bandPass, 2.5, CGLineCap::round, value == 3 ? lit : other);
}

void SynthWaveKit::drawSynthWavePicker(CGFloat value) {
    if (!UIGraphicsGetCurrentContext()) return;
    const UIColor lit{0.537, 0.898, 0.976, 1}, other{0.333, 0.333, 0.333, 1};
    // Strokes its points as one open line. Glyphs made of several lines light up together because
    // each call passes the same glyph number.
    auto polyline = [&](std::initializer_list<CGPoint> points, int glyph) {
        UIBezierPath p;
        bool first = true;
        for (CGPoint q : points) {
            if (first) p.move(q);
            else p.addLine(q);
            first = false;
        }
        stroke(p, 1.5, CGLineCap::round, value == glyph ? lit : other);
    };
    // Left half of the square wave; the last call draws its mirror image, and the two share the
    // bottom edge from x 73 to 82.
    polyline({{64, 22}, {64, 14}, {73, 14}, {73, 31}, {82, 31}}, 2);
    UIBezierPath sine;
    sine.move({12, 22});
    sine.addCurve({17, 14}, {12, 22}, {10.85, 14});
    sine.addCurve({24.34, 31}, {23.15, 14}, {16.13, 31});
    sine.move({37, 22});
    sine.addCurve({32, 14}, {37, 22}, {38.15, 14});
    sine.addCurve({24.34, 31}, {25.85, 14}, {32.54, 31});
    stroke(sine, 1.5, CGLineCap::round, value == 1 ? lit : other);
    polyline({{71, 74}, {71, 58}, {64, 67}}, 4);
    polyline({{84, 74}, {84, 58}, {71, 74}}, 4);
    polyline({{84, 74}, {90, 64}}, 4);
    polyline({{24, 58}, {14, 74}}, 3);
    polyline({{24, 58}, {35, 74}}, 3);
    polyline({{91, 22}, {91, 14}, {82, 14}, {82, 31}, {73, 31}}, 2);
}

void TouchPointStyleKit::drawTouchPoint(const CGRect& frame, ResizingBehavior resizing) {
    KitCanvas canvas(frame, resizing, TouchPointStyleKit::canvas);
    if (!canvas) return;
    CGContext& c = *canvas.context;
    const UIColor core{0.235, 0.239, 0.259, 1};
    const KitShadow coreShadow{core, {0, 0}, 12};
    const KitShadow groupGlow{core.withAlphaComponent(0.2), {0, 0}, 8};
    c.saveGState();
    setKitShadow(c, groupGlow, canvas.shadowScale);
    c.beginTransparencyLayer();
    // The ring's shadow and colour stay inside this saved state, so the core's fill starts from
    // the group's settings.
    c.saveGState();
    setKitShadow(c, coreShadow, canvas.shadowScale);
    UIBezierPath ring = UIBezierPath::roundedRect({2, 10, 34, 24}, 6);
    // Half of the width falls on each side of the path, so the ring's inner edge is at x 4 and 34,
    // 3 units clear of the core.
    ring.setLineWidth(4);
    core.withAlphaComponent(0.5).setStroke();
    ring.stroke();
    c.restoreGState();
    fillWithShadow(c, UIBezierPath::roundedRect({7, 15, 24, 14}, 3), core, coreShadow, canvas.shadowScale);
    c.endTransparencyLayer();
    c.restoreGState();
}
