// Draws the instrument's own pictures into <folder>/images as PNG files at scale 1 and as @2x:
// the knob film strips "knob02_1" … (the flat knob's body and bar at each position) and
// "knob_medium_scale_linear_1" … (the dual knob's ring scale, lit up to the position), and the
// keyboard mock-ups "mockup_whitekeys" (light scheme) and "mockup_blackkeys" (dark), rendered by
// the keyboard itself, and the root screen's "dice". The mock-ups are written last: the build watches the first of them.
//   tessaline-images <folder>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/coregraphics/CGCairoContext.hpp"
#include "platform/coregraphics/UIGraphics.hpp"
#include "tessaline/controls/ImageKnob.hpp"
#include "tessaline/controls/KnobStyleKits.hpp"
#include "tessaline/controls/SynthKeyboard.hpp"

// The font library keeps its caches for the life of the program; in sanitized builds that is not
// a leak worth failing the build for.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

bool write(const std::filesystem::path& folder, const std::string& name, CGSize size,
           const std::function<void()>& draw) {
    for (int scale : {1, 2}) {
        CGCairoContext ctx(size, scale);
        {
            UIGraphicsContextScope current(ctx);
            draw();
        }
        const std::string file = name + (scale == 2 ? "@2x.png" : ".png");
        if (!ctx.writePNG((folder / file).string())) {
            std::fprintf(stderr, "tessaline-images: cannot write %s\n", (folder / file).c_str());
            return false;
        }
    }
    return true;
}

// The ring scale of the dual knob: a dim 240° track and the lit part up to the position, on the
// same angles as the flat knob's bar (up is −90°, the sweep starts at 150°).
void ringScale(CGFloat position) {
    const CGFloat s = kKnobStripSize, r = s / 2 - 3;
    const CGFloat start = 150 * M_PI / 180, sweep = 240 * M_PI / 180;
    UIBezierPath track = UIBezierPath::arc({s / 2, s / 2}, r, start, start + sweep, true);
    track.setLineWidth(3);
    track.setLineCapStyle(CGLineCap::round);
    UIColor(0.243, 0.243, 0.263, 1).setStroke();
    track.stroke();
    if (position <= 0) return;
    UIBezierPath lit = UIBezierPath::arc({s / 2, s / 2}, r, start, start + sweep * position, true);
    lit.setLineWidth(3);
    lit.setLineCapStyle(CGLineCap::round);
    UIColor(116 / 255.0, 159 / 255.0, 185 / 255.0, 1).setStroke();
    lit.stroke();
}

// A die showing five: the root screen's random-preset button.
void dice() {
    UIColor::white(0.85, 1).setStroke();
    auto body = UIBezierPath::roundedRect({4, 4, 20, 20}, 4);
    body.setLineWidth(1.5);
    body.stroke();
    UIColor::white(0.85, 1).setFill();
    for (const CGPoint p : {CGPoint{9, 9}, CGPoint{19, 9}, CGPoint{14, 14}, CGPoint{9, 19}, CGPoint{19, 19}})
        UIBezierPath::ovalIn({p.x - 1.8, p.y - 1.8, 3.6, 3.6}).fill();
}

void keyboardMockup(bool dark) {
    SynthKeyboard keyboard(CGRect{0, 0, 280, 84});
    keyboard.darkMode = dark;
    keyboard.labelMode = 1;
    // The octaves the root's keyboard starts at, so the picture reads as the keyboard does.
    keyboard.setFirstOctave(2);
    keyboard.onKeys = {60, 64, 67};
    keyboard.draw(keyboard.bounds());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tessaline-images <folder>\n");
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "images";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "tessaline-images: cannot make %s: %s\n", folder.c_str(), ec.message().c_str());
        return 1;
    }
    const CGSize frame{kKnobStripSize, kKnobStripSize};
    for (int i = 1; i <= kKnobStripFrames; ++i) {
        const CGFloat position = CGFloat(i - 1) / (kKnobStripFrames - 1);
        if (!write(folder, "knob02_" + std::to_string(i), frame, [&] {
                FlatKnobStyleKit::drawFlatKnob({0, 0, frame.width, frame.height}, ResizingBehavior::fitInFrame, position);
            }))
            return 1;
        if (!write(folder, "knob_medium_scale_linear_" + std::to_string(i), frame, [&] { ringScale(position); }))
            return 1;
    }
    if (!write(folder, "dice", {28, 28}, dice)) return 1;
    if (!write(folder, "mockup_blackkeys", {280, 84}, [] { keyboardMockup(true); })) return 1;
    if (!write(folder, "mockup_whitekeys", {280, 84}, [] { keyboardMockup(false); })) return 1;
    return 0;
}
