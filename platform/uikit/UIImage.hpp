#pragma once
// A bitmap picture in points: pixels / scale.
// Decided here: `named` looks for "<name>.png" in the images folder of the bundle (the main
// bundle when none is given); on a display of scale 2 or more "<name>@2x.png" is preferred and
// drawn at scale 2; a missing name gives null and logs the name. Images are cached by path.
#include <memory>
#include <string>

#include "platform/coregraphics/CGImage.hpp"
#include "platform/coregraphics/CGGeometry.hpp"

class NSBundle;

class UIImage {
public:
    static std::shared_ptr<UIImage> named(const std::string& name, const NSBundle* bundle = nullptr,
                                          CGFloat displayScale = 1);
    // Null when the file is missing or not a PNG.
    static std::shared_ptr<UIImage> contentsOfFile(const std::string& path, CGFloat scale = 1);
    UIImage(std::shared_ptr<CGImage> image, CGFloat scale);

    CGSize size() const;
    CGFloat scale() const { return scale_; }
    const std::shared_ptr<CGImage>& cgImage() const { return image_; }
    // Into the current graphics context; nothing without one.
    void draw(const CGRect& rect) const;
    void draw(CGPoint at) const;

private:
    std::shared_ptr<CGImage> image_;
    CGFloat scale_;
};
