#pragma once
// The instrument's screens are laid out for a 1024 × 768 pad screen; the standalone program
// scales that layout to its window: by (h · 4/3 / 1024, h / 768) for a window of height h,
// centred. Decided here: a window narrower than 4:3 scales to the height that fits its width,
// so nothing falls outside it; and the window is never smaller than what keeps the smallest text
// of the screens at 9 pixels.
#include "platform/coregraphics/CGGeometry.hpp"

class UIView;

inline constexpr CGSize kPadLayoutSize{1024, 768};
// The smallest text the pad screens draw, in points.
inline constexpr CGFloat kSmallestPadTextPoints = 12;

// The scale of the pad layout on a screen of height `h`.
CGSize padLayoutScale(CGFloat h);
// The height the layout is scaled to in a window of `size`.
CGFloat padLayoutHeight(CGSize size);
// Gives `root` the pad layout's bounds, its scale for a window of `size` and the window's centre.
void layOutPadRoot(UIView& root, CGSize size);
// The smallest window, in pixels, that keeps the smallest text at 9 pixels or more.
CGSize padMinimumPixelSize();
