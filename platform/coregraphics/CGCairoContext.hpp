#pragma once
// The raster context: paints with Cairo into an image surface (headless windows, screenshots,
// the images tool) or into a surface the caller owns (a window's).
// Decided here: pixels are premultiplied ARGB32; shadows are painted by blurring the drawn
// alpha with three box passes approximating the Gaussian. Blend modes act under the drawn shape
// (fills, images) as on the platform; a transparency layer is composited over the whole clip.
// Strokes and text drawn with source-in/out or destination-in/atop act on the whole clip.
#include <cairo.h>

#include <string>

#include "platform/coregraphics/CGContext.hpp"

class CGCairoContext : public CGContext {
public:
    // A new transparent image of size × scale pixels.
    CGCairoContext(CGSize sizeInPoints, CGFloat scale);
    // Draws on `surface` (taking a reference), whose pixels are size × scale.
    CGCairoContext(cairo_surface_t* surface, CGSize sizeInPoints, CGFloat scale);
    ~CGCairoContext() override;

    cairo_t* cairo() const { return cr_; }
    cairo_surface_t* surface() const { return surface_; }
    int pixelWidth() const;
    int pixelHeight() const;
    // Unpremultiplied 0xAARRGGBB of the pixel at (x, y) in device pixels; 0 outside.
    std::uint32_t pixel(int x, int y) const;
    // A snapshot of the pixels.
    std::shared_ptr<CGImage> makeImage() const;
    bool writePNG(const std::string& path) const;

    // How this context paints, for code drawing the same with bare Cairo: the operator of a
    // blend mode, a state's line width, cap, join and miter limit, and a fill of the current path
    // with the platform's blend modes.
    static cairo_operator_t cairoOperator(CGBlendMode mode);
    static void setStrokeStyle(cairo_t* cr, const CGGState& state);
    static void fillUnderShape(cairo_t* cr);
    // The source (a group in device space) painted with `state`'s blend mode, shadow and alpha on
    // a target of that many pixels; `deviceExtent` bounds what the group holds.
    static void composite(cairo_t* cr, const CGGState& state, const CGRect& deviceExtent, int pixelsWide,
                          int pixelsHigh);

protected:
    void backendSave() override;
    void backendRestore() override;
    void backendClip(const CGPath& devicePath, CGPathFillRule rule) override;
    void backendFill(const CGPath& devicePath, CGPathFillRule rule) override;
    void backendStroke(const CGPath& devicePath) override;
    void backendClear(const CGRect& deviceRect) override;
    void backendGradient(const CGGradient& g, CGPoint start, CGPoint end, CGGradientDrawingOptions o) override;
    void backendImage(const CGImage& image, const CGRect& rect) override;
    void backendText(const CGTextRun& run) override;
    void backendBeginLayer(const CGGState& outer) override;
    void backendEndLayer(const CGGState& outer) override;

private:
    template <class Paint> void painted(const CGRect& deviceExtent, Paint&& paint);
    void compositeGroup(const CGGState& st, const CGRect& deviceExtent);
    cairo_surface_t* surface_;
    cairo_t* cr_;
};
