/*
 * Paints the faces of the switches and buttons from fills, strokes, gradients and shadows. Nothing
 * is kept between calls, so a face depends on the arguments and the fixed colours alone. Each
 * function wraps the frame, the resizing mode and its class's design size in a KitCanvas, gives up
 * if that tests false, then works in design coordinates. Later shapes cover earlier ones, so the
 * order of the calls is the stacking order.
 */
#include "tessaline/controls/ToggleStyleKits.hpp"

#include <cmath>

void ToggleSwitchStyleKit::drawToggleSwitch(const CGRect& frame, ResizingBehavior resizing, bool isToggled) {
    KitCanvas canvas(frame, resizing, ToggleSwitchStyleKit::canvas);
    // This test has to come before the context is dereferenced.
    if (!canvas) return;
    CGContext& c = *canvas.context;
    const UIColor knob{0.306, 0.306, 0.325, 1}, dark{0.133, 0.133, 0.133, 1};
    dark.setFill();
    UIBezierPath::roundedRect({8, 6, 36, 17}, 6).fill();
    c.saveGState();
    // The 26-unit knob spans x 3 to 29 when off and 23 to 49 when on, so it overhangs the 8 to 44
    // track by 5 at either end. The saved state keeps this shift from outlasting the knob.
    c.translateBy(isToggled ? 23 : 3, 2);
    const UIBezierPath oval = UIBezierPath::ovalIn({0, 0, 26, 26});
    knob.setFill();
    oval.fill();
    // Drawn after the fill, which would otherwise hide it.
    innerShadow(c, oval, {dark, {0, -2}, 8}, canvas.shadowScale);
    UIBezierPath outline = oval;
    outline.setLineWidth(0.5);
    dark.setStroke();
    outline.stroke();
    c.restoreGState();
}

void FlatToggleStyleKit::drawRoundButton(const CGRect& frame, ResizingBehavior resizing, bool isToggled,
                                         const UIColor& offColor) {
    KitCanvas canvas(frame, resizing, FlatToggleStyleKit::canvas);
    if (!canvas) return;
    (isToggled ? UIColor(0.863, 1, 0.973, 1) : offColor).setFill();
    UIBezierPath::ovalIn({2, 2, 30, 30}).fill();
}

void LedToggleStyleKit::drawLedButton(const CGRect& frame, ResizingBehavior resizing, bool isToggled,
                                      const UIColor& offColor) {
    KitCanvas canvas(frame, resizing, LedToggleStyleKit::canvas);
    if (!canvas) return;
    // The bar keeps at least 8 units to every canvas edge, matching the blur of its glow.
    const UIBezierPath led(CGRect{8, 8, 15, 7});
    (isToggled ? UIColor::white() : offColor).setFill();
    led.fill();
    if (isToggled) fillWithShadow(*canvas.context, led, UIColor::white(), {UIColor::white(), {0, 0}, 8}, canvas.shadowScale);
}

void ButtonStyleKit::drawRoundButton(const CGRect& frame, ResizingBehavior resizing, bool isToggled) {
    KitCanvas canvas(frame, resizing, ButtonStyleKit::canvas);
    if (!canvas) return;
    const UIColor disc{0.306, 0.306, 0.325, 1}, barOff{0.243, 0.243, 0.263, 1}, barOn{0.902, 0.533, 0.008, 1};
    const UIBezierPath oval = UIBezierPath::ovalIn({2, 2, 30, 30});
    const UIBezierPath bar(CGRect{15, 11, 4, 12});
    disc.setFill();
    oval.fill();
    barOff.setFill();
    bar.fill();
    // The off face is complete here. The on face repaints the opaque disc to hide the grey bar,
    // then draws the lit one.
    if (!isToggled) return;
    disc.setFill();
    oval.fill();
    fillWithShadow(*canvas.context, bar, barOn, {barOn, {0, 0}, 8}, canvas.shadowScale);
}

void ArpButtonStyleKit::drawArpButton(const CGRect& frame, ResizingBehavior resizing, bool isToggled) {
    KitCanvas canvas(frame, resizing, ArpButtonStyleKit::canvas);
    if (!canvas) return;
    CGContext& c = *canvas.context;
    const UIColor k1{0.173, 0.173, 0.188, 1}, k2{0.282, 0.282, 0.303, 1}, k3{0.333, 0.333, 0.365, 1},
        k4{0.388, 0.388, 0.409, 1};
    const UIColor outline{0.173, 0.173, 0.125, 1}, ledOff{0.157, 0.157, 0.157, 1};
    const UIColor ledOn{181 / 255.0, 198 / 255.0, 194 / 255.0, 1};
    const UIBezierPath key = UIBezierPath::roundedRect({1, 1, 33, 21}, 4);
    c.saveGState();
    setKitShadow(c, {UIColor(0, 0, 0, 0.31), {0, 3}, 3}, canvas.shadowScale);
    // The layer makes the shadow fall from the finished key as one shape; restoring the state
    // afterwards keeps it off the outline and the LED.
    c.beginTransparencyLayer();
    // Runs from the bottom edge up, darkest first: the stop at 0.61 lies at y = 22 - 0.61 x 21 =
    // 9.19.
    gradientFill(c, key, {k1, mixed(k1, k2, 0.5), k2, k3, k4}, {0, 0.1, 0.19, 0.61, 1}, {17.5, 22}, {17.5, 1});
    c.endTransparencyLayer();
    c.restoreGState();
    UIBezierPath edge = key;
    edge.setLineWidth(1);
    outline.setStroke();
    edge.stroke();
    const UIBezierPath led(CGRect{7, 9, 21, 4});
    ledOff.setFill();
    led.fill();
    if (isToggled) fillWithShadow(c, led, ledOn, {ledOn, {0, 0}, 6}, canvas.shadowScale);
}

void ArpDirectionStyleKit::drawArpDirectionButton(const CGRect& frame, ResizingBehavior resizing, CGFloat selected) {
    KitCanvas canvas(frame, resizing, ArpDirectionStyleKit::canvas);
    if (!canvas) return;
    CGContext& c = *canvas.context;
    const UIColor on{0.306, 0.306, 0.325, 1}, off{0.2, 0.2, 0.2, 1}, arrows{0.855, 0.855, 0.855, 1};
    auto box = [&](const CGRect& r, CGFloat number) {
        // The comparison is exact, so a value such as 1.5 lights no box.
        fillAndOutline(UIBezierPath::roundedRect(r, 1), selected == number ? on : off, UIColor::black(), 1);
    };
    box({0.5, 2, 35, 29}, 0);
    box({70.5, 2, 35, 29}, 2);
    // The middle box comes last so that its outline lies on top at both shared edges, x 35.5 and
    // 70.5.
    box({35.5, 2, 35, 29}, 1);
    auto triangle = [&](CGPoint at, CGFloat angle, std::initializer_list<CGPoint> shape) {
        c.saveGState();
        c.translateBy(at.x, at.y);
        // Points are turned about their own origin, then moved. For the first triangle (5.5, 0.5)
        // turns to (0.5, -5.5) and lands at (88.5, 21), below its base at y 14, so it points down.
        c.rotate(angle);
        UIBezierPath p;
        bool first = true;
        for (CGPoint q : shape) {
            if (first) p.move(q);
            else p.addLine(q);
            first = false;
        }
        p.close();
        arrows.setFill();
        p.fill();
        c.restoreGState();
    };
    // Named lists keep their points alive until the function ends; the lambda receives only a view
    // of them.
    const std::initializer_list<CGPoint> down{{12.5, -5}, {5.5, 0.5}, {12.5, 6}};
    const std::initializer_list<CGPoint> up{{10.8, -5.38}, {3.8, 0.12}, {10.8, 5.62}};
    triangle({88, 26.5}, -M_PI / 2, down);
    triangle({49.62, 4}, M_PI / 2, up);
    triangle({56, 30.5}, -M_PI / 2, down);
    triangle({18.12, 9}, M_PI / 2, up);
}

void TopUIButtonStyleKit::drawUIButton(const CGRect& frame, ResizingBehavior resizing, bool isOn,
                                       const std::string& text, CGFloat textSize, const UIColor& onColor) {
    KitCanvas canvas(frame, resizing, TopUIButtonStyleKit::canvas);
    if (!canvas) return;
    // The 2-unit margin leaves room for the half of the outline that falls outside the box.
    fillAndOutline(UIBezierPath::roundedRect({2, 2, 66, 30}, 2), isOn ? onColor : UIColor(0.169, 0.169, 0.169, 1),
                   UIColor(0.067, 0.067, 0.067, 1), 1);
    if (!text.empty())
        drawCentredText(*canvas.context, text, {2, 2, 66, 30}, "AvenirNext-Regular", textSize, UIColor::lightGray());
}
