#include "tessaline/app/PadLayout.hpp"

#include <algorithm>
#include <cmath>

#include "platform/coregraphics/CGAffineTransform.hpp"
#include "platform/uikit/UIView.hpp"

CGSize padLayoutScale(CGFloat h) { return {h * 4 / 3 / 1024, h / 768}; }

CGFloat padLayoutHeight(CGSize size) { return std::min(size.height, size.width * 3 / 4); }

void layOutPadRoot(UIView& root, CGSize size) {
    // The layout keeps its own size; only the transform follows the window.
    root.setAutoresizingMask(UIViewAutoresizing::none);
    root.setTransform(CGAffineTransform::identity());
    root.setBounds({{0, 0}, kPadLayoutSize});
    const CGSize s = padLayoutScale(padLayoutHeight(size));
    root.setTransform(CGAffineTransform::scale(s.width, s.height));
    root.setCenter({size.width / 2, size.height / 2});
}

CGSize padMinimumPixelSize() {
    // Text of p points shows at p · h / 768 pixels in a window h pixels high.
    const CGFloat h = std::ceil(768 * 9 / kSmallestPadTextPoints);
    return {std::ceil(h * 4 / 3), h};
}
