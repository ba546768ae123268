#pragma once
// A view that shows one image, placed in its bounds by the content mode.
// Decided here: scale-to-fill stretches, aspect fit and fill keep the image's proportions
// centred, every other mode draws the image at its size centred; no image draws nothing.
#include <memory>

#include "platform/uikit/UIImage.hpp"
#include "platform/uikit/UIView.hpp"

class UIImageView : public UIView {
public:
    explicit UIImageView(CGRect frame = {}) : UIView(frame) { setOpaque(false); }
    explicit UIImageView(std::shared_ptr<UIImage> image);
    const std::shared_ptr<UIImage>& image() const { return image_; }
    // Redraws only when the image changes.
    void setImage(std::shared_ptr<UIImage> image);
    void draw(const CGRect& rect) override;
    // Where the image lands in the bounds.
    CGRect imageRect() const;

private:
    std::shared_ptr<UIImage> image_;
};
