// Draws the project's images into <folder>/images as PNG files, at scale 1 and as @2x, with the
// platform's own drawing layer, so no picture is copied from elsewhere. The instrument's own
// pictures (knob strips, keyboard mock-ups) come from tessaline-images.
//   brindle-images <folder>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/coregraphics/CGCairoContext.hpp"
#include "platform/coregraphics/UIGraphics.hpp"
#include "platform/uikit/UIBezierPath.hpp"
#include "platform/uikit/UIColor.hpp"

namespace {
// The draw function takes no context and paints into whichever one is current, so it must run
// inside a UIGraphicsContextScope. It is called once per scale and has to give the same picture
// both times.
struct Picture {
    const char* name;
    CGSize size;
    std::function<void()> draw;
};

void arrow(bool left) {
    UIBezierPath p;
    // The two x values mirror each other about 14, the middle of the 28-wide picture: for the left
    // arrow the ends sit at 20 and the tip at 8.
    CGFloat x0 = left ? 20 : 8, x1 = left ? 8 : 20;
    p.move({x0, 4});
    p.addLine({x1, 14});
    p.addLine({x0, 24});
    p.setLineWidth(3);
    p.setLineCapStyle(CGLineCap::round);
    p.setLineJoinStyle(CGLineJoin::round);
    UIColor::white(0.85, 1).setStroke();
    p.stroke();
}

void loading() {
    // Twelve spokes fading round the clock.
    for (int i = 0; i < 12; ++i) {
        // Steps of 30° with y growing downwards: spoke 0 runs from (20, 14) to (26, 14), and spoke
        // 3 points straight down.
        CGFloat a = i * M_PI / 6;
        UIBezierPath p;
        p.move({14 + 6 * std::cos(a), 14 + 6 * std::sin(a)});
        p.addLine({14 + 12 * std::cos(a), 14 + 12 * std::sin(a)});
        p.setLineWidth(2.5);
        p.setLineCapStyle(CGLineCap::round);
        // Dividing by 11, not 12, lets the last spoke reach full opacity: 0.15 at i = 0, 1 at i =
        // 11.
        UIColor::white(0.85, 0.15 + 0.85 * i / 11.0).setStroke();
        p.stroke();
    }
}

void hamburger() {
    UIColor::white(0.6, 1).setFill();
    // The bars start at y 7, 13 and 19 and are 2 high, so the stack spans 7 to 21, centred on 14.
    for (int i = 0; i < 3; ++i) UIBezierPath::roundedRect({4, 7 + i * 6.0, 20, 2}, 1).fill();
}

// A five-pointed star, outlined or filled: the favourite mark of preset rows.
void star(bool filled) {
    UIBezierPath p;
    for (int i = 0; i < 10; ++i) {
        // Even steps are tips at radius 11.5, odd ones the notches at 5. Starting at −90° puts the
        // first tip at (14, 3.5); the lower tips reach about y 24.3, so a centre at y 15 balances
        // the star in the picture.
        const CGFloat a = -M_PI / 2 + i * M_PI / 5, r = i % 2 ? 5 : 11.5;
        const CGPoint q{14 + r * std::cos(a), 15 + r * std::sin(a)};
        i ? p.addLine(q) : p.move(q);
    }
    p.close();
    const UIColor gold(0.98, 0.78, 0.25, 1);
    if (filled) {
        gold.setFill();
        p.fill();
    }
    // Both variants get the outline, so the filled star has the same outer size as the empty one.
    p.setLineWidth(1.5);
    p.setLineJoinStyle(CGLineJoin::round);
    gold.setStroke();
    p.stroke();
}

const Picture kPictures[] = {
    {"left-arrow", {28, 28}, [] { arrow(true); }},
    {"right-arrow", {28, 28}, [] { arrow(false); }},
    {"loading", {28, 28}, loading},
    {"hamburger", {28, 28}, hamburger},
    {"br_fav", {28, 28}, [] { star(false); }},
    {"br_favfilled", {28, 28}, [] { star(true); }},
};
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: brindle-images <folder>\n");
        return 2;
    }
    std::filesystem::path folder = std::filesystem::path(argv[1]) / "images";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "brindle-images: cannot make %s: %s\n", folder.c_str(), ec.message().c_str());
        return 1;
    }
    for (const auto& p : kPictures) {
        for (int scale : {1, 2}) {
            CGCairoContext ctx(p.size, scale);
            {
                // The scope makes ctx current for the draw functions and ends before the PNG is
                // written.
                UIGraphicsContextScope current(ctx);
                p.draw();
            }
            std::string file = std::string(p.name) + (scale == 2 ? "@2x.png" : ".png");
            if (!ctx.writePNG((folder / file).string())) {
                std::fprintf(stderr, "brindle-images: cannot write %s\n", (folder / file).c_str());
                return 1;
            }
        }
    }
    return 0;
}
