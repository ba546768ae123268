/*
 * Computes where an image lands in the view's bounds and draws it there. Drawing and callers share
 * imageRect, so both see the same placement.
 */
#include "platform/uikit/UIImageView.hpp"

#include <algorithm>

UIImageView::UIImageView(std::shared_ptr<UIImage> image) : UIView(CGRect{}), image_(std::move(image)) {
    setOpaque(false);
    if (image_) setFrame({0, 0, image_->size().width, image_->size().height});
}

void UIImageView::setImage(std::shared_ptr<UIImage> image) {
    // Compares pointers, not pixels. A new image leaves the frame as it is; just the constructor
    // sizes the view to its image.
    if (image == image_) return;
    image_ = std::move(image);
    setNeedsDisplay();
}

CGRect UIImageView::imageRect() const {
    const CGRect b = bounds();
    if (!image_) return b;
    const CGSize s = image_->size();
    // An empty image would make the divisions below divide by zero.
    if (s.width <= 0 || s.height <= 0) return b;
    CGFloat w = s.width, h = s.height;
    switch (contentMode()) {
    case UIViewContentMode::scaleToFill:
    case UIViewContentMode::redraw: return b;
    case UIViewContentMode::scaleAspectFit: {
        // For a 20 by 20 image in 100 by 50 bounds, fit takes 2.5 and gives 50 by 50 at x 25; fill
        // takes 5 and gives 100 by 100 at y -25, overflowing the bounds.
        CGFloat k = std::min(b.width() / s.width, b.height() / s.height);
        w *= k;
        h *= k;
        break;
    }
    case UIViewContentMode::scaleAspectFill: {
        CGFloat k = std::max(b.width() / s.width, b.height() / s.height);
        w *= k;
        h *= k;
        break;
    }
    default: break;
    }
    return {b.minX() + (b.width() - w) / 2, b.minY() + (b.height() - h) / 2, w, h};
}

void UIImageView::draw(const CGRect&) {
    if (image_) image_->draw(imageRect());
}
