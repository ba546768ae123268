/*
 * Wraps a Cairo surface in a shared image object that holds one reference for its whole life and
 * reads its size from the surface.
 */
#include "platform/coregraphics/CGImage.hpp"

#include <cairo.h>

CGImage::CGImage(cairo_surface_t* surface) : surface_(cairo_surface_reference(surface)) {}

CGImage::~CGImage() { cairo_surface_destroy(surface_); }

std::shared_ptr<CGImage> CGImage::fromPNG(const std::string& path) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    auto image = std::make_shared<CGImage>(s);
    // The constructor took its own reference, so the one from loading is dropped here.
    cairo_surface_destroy(s);
    return image;
}

int CGImage::width() const { return cairo_image_surface_get_width(surface_); }
int CGImage::height() const { return cairo_image_surface_get_height(surface_); }
