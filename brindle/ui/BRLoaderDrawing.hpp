#pragma once
// Drawing shared by the loader strips: theme fallbacks for their colours, the rounded up and
// down arrows of their right-hand column, text centred vertically in a rectangle, and the
// outer border.
#include <optional>
#include <string>

#include "platform/uikit/NSStringDrawing.hpp"
#include "platform/uikit/UIBezierPath.hpp"
#include "platform/uikit/UIColor.hpp"

struct BRLoaderColors {
    UIColor background, foreground, border;
    // The given colours, else the current theme's greys.
    static BRLoaderColors resolve(const std::optional<UIColor>& bg, const std::optional<UIColor>& text,
                                  const std::optional<UIColor>& border);
};

// Strokes both arrows in `colour` with line width `b`; returns the two touch areas.
struct BRLoaderArrows {
    UIBezierPath up, down;
};
BRLoaderArrows BRDrawLoaderArrows(double W, double H, double b, const UIColor& colour);

// Draws `text` in `rect`, centred vertically by its measured height, clipped to `rect`.
void BRDrawTextCentredVertically(const std::string& text, const CGRect& rect, const NSStringAttributes& attributes);

// The rounded border over the bounds inset by b / 2.
void BRStrokeLoaderBorder(double W, double H, double b, const UIColor& colour);

// A vertical line at x from b to H − b, width 0.5 b.
void BRStrokeLoaderDivider(double x, double H, double b, const UIColor& colour);
