#pragma once
// A bitmap: premultiplied 32-bit ARGB pixels in a Cairo image surface.
#include <memory>
#include <string>

typedef struct _cairo_surface cairo_surface_t;

class CGImage {
public:
    // Takes a reference to the surface.
    explicit CGImage(cairo_surface_t* surface);
    ~CGImage();
    CGImage(const CGImage&) = delete;
    CGImage& operator=(const CGImage&) = delete;

    // Null when the file is missing or not a PNG.
    static std::shared_ptr<CGImage> fromPNG(const std::string& path);

    int width() const;
    int height() const;
    cairo_surface_t* surface() const { return surface_; }

private:
    cairo_surface_t* surface_;
};
