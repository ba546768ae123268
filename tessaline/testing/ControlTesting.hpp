#pragma once
// Test helpers for the instrument's controls: drawing a view into a recording context, reading
// pixels of a screenshot, and comparing colours to the precision the designs give them.
#include <cairo.h>

#include <unistd.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/coregraphics/CGImage.hpp"
#include "platform/coregraphics/CGRecordingContext.hpp"
#include "platform/coregraphics/UIGraphics.hpp"
#include "platform/uikit/UIColor.hpp"
#include "platform/uikit/UIView.hpp"

// Records one drawing pass of `view` (its own `draw` only) at the given scale.
inline std::unique_ptr<CGRecordingContext> recordDrawing(UIView& view, CGFloat scale = 1) {
    auto context = std::make_unique<CGRecordingContext>(view.bounds().size, scale);
    UIGraphicsContextScope current(*context);
    view.draw(view.bounds());
    return context;
}

// Records whatever `draw` issues into a context of the given size.
template <class F>
std::unique_ptr<CGRecordingContext> recordCalls(CGSize size, F&& draw, CGFloat scale = 1) {
    auto context = std::make_unique<CGRecordingContext>(size, scale);
    UIGraphicsContextScope current(*context);
    draw();
    return context;
}

inline bool sameColour(const CGColor& a, const CGColor& b, double tolerance = 1e-4) {
    return std::fabs(a.red - b.red) <= tolerance && std::fabs(a.green - b.green) <= tolerance &&
           std::fabs(a.blue - b.blue) <= tolerance && std::fabs(a.alpha - b.alpha) <= tolerance;
}
inline bool sameColour(const CGColor& a, const UIColor& b, double tolerance = 1e-4) {
    return sameColour(a, b.cgColor(), tolerance);
}

// The pixel (x, y) of an image, un-premultiplied, components 0…1.
inline CGColor pixelAt(const CGImage& image, int x, int y) {
    cairo_surface_t* s = image.surface();
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    const auto p = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
    const double a = ((p >> 24) & 255) / 255.0;
    auto c = [&](int shift) { return a > 0 ? ((p >> shift) & 255) / 255.0 / a : 0.0; };
    return {c(16), c(8), c(0), a};
}

#include <filesystem>
#include <set>
#include <string>

#include "platform/coregraphics/CGCairoContext.hpp"
#include "platform/foundation/NSBundle.hpp"

// A bundle folder of its own holding 2 × 2 PNG frames prefix1 … prefixN, each of its own grey,
// without the frames listed in `missing`.
struct FakeImageSet {
    std::filesystem::path folder;
    std::shared_ptr<NSBundle> bundle;
    explicit FakeImageSet(const std::string& tag) {
        folder = std::filesystem::temp_directory_path() / ("tessaline-frames-" + tag + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "images");
        bundle = NSBundle::bundleWithPath(folder.string());
    }
    ~FakeImageSet() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    void add(const std::string& prefix, int count, const std::set<int>& missing = {}) {
        for (int i = 1; i <= count; ++i) {
            if (missing.count(i)) continue;
            CGCairoContext c({2, 2}, 1);
            c.setFillColor(CGColor::gray(double(i) / count));
            c.fill(CGRect{0, 0, 2, 2});
            c.writePNG((folder / "images" / (prefix + std::to_string(i) + ".png")).string());
        }
    }
};

inline bool nearRect(const CGRect& a, const CGRect& b, double tolerance = 1e-9) {
    return std::fabs(a.minX() - b.minX()) <= tolerance && std::fabs(a.minY() - b.minY()) <= tolerance &&
           std::fabs(a.width() - b.width()) <= tolerance && std::fabs(a.height() - b.height()) <= tolerance;
}
