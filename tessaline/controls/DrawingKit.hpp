#pragma once
// What the instrument's drawing kits share: the resizing behaviour that maps a kit's canvas into
// a control's frame, the canvas set-up, and the drawing idioms the kits use (shadows and glows
// scaled with the canvas, inner shadows, clipped gradients, centred text, colour mixing).
// Decided here: every kit uses this one `ResizingBehavior` (the copies would be identical); a
// kit called without a current graphics context draws nothing; a kit's font that the platform
// does not know falls back to the system font of the same size.
#include <optional>
#include <string>
#include <vector>

#include "platform/coregraphics/CGContext.hpp"
#include "platform/uikit/UIBezierPath.hpp"
#include "platform/uikit/UIColor.hpp"
#include "platform/uikit/UIFont.hpp"

class ResizingBehavior {
public:
    enum Case : int { fitInFrame = 0, fillFrame = 1, stretchToFrame = 2, centerInFrame = 3 };
    constexpr ResizingBehavior(Case c) : case_(c) {}
    static std::optional<ResizingBehavior> fromRaw(int raw);
    constexpr int rawValue() const { return case_; }
    // Where the canvas `rect` lies for the `target` frame: scaled by the case, always centred.
    CGRect apply(const CGRect& rect, const CGRect& target) const;
    friend constexpr bool operator==(ResizingBehavior, ResizingBehavior) = default;

private:
    Case case_;
};

// A shadow in canvas units.
struct KitShadow {
    UIColor color;
    CGSize offset;
    CGFloat blur = 0;
};

// The canvas set-up of a kit for the life of the scope: the state saved, the canvas mapped into
// the frame, restored at the end.
class KitCanvas {
public:
    KitCanvas(const CGRect& frame, ResizingBehavior resizing, CGSize canvas);
    ~KitCanvas();
    KitCanvas(const KitCanvas&) = delete;
    KitCanvas& operator=(const KitCanvas&) = delete;
    explicit operator bool() const { return context != nullptr; }
    CGContext* context;
    CGFloat shadowScale = 1;
};

// The current context's shadow set from a canvas shadow.
void setKitShadow(CGContext& c, const KitShadow& s, CGFloat shadowScale);
void clearShadow(CGContext& c);
// Fills `path` with `color` under the shadow (a glow when its offset is zero).
void fillWithShadow(CGContext& c, const UIBezierPath& path, const UIColor& color, const KitShadow& s,
                    CGFloat shadowScale);
// The inner shadow of a shape already filled.
void innerShadow(CGContext& c, const UIBezierPath& path, const KitShadow& s, CGFloat shadowScale);
// The gradient clipped to `path`, from `start` to `end`, not extended.
void gradientFill(CGContext& c, const UIBezierPath& path, const std::vector<UIColor>& colors,
                  const std::vector<CGFloat>& locations, CGPoint start, CGPoint end);
// The text centred in `box` (horizontally by alignment, vertically by its measured height).
void drawCentredText(CGContext& c, const std::string& text, const CGRect& box, const std::string& fontName,
                     CGFloat size, const UIColor& color);
// self · (1 − fraction) + other · fraction, alpha included.
UIColor mixed(const UIColor& self, const UIColor& other, CGFloat fraction);
// The named font, else the system font of that size.
UIFont kitFont(const std::string& name, CGFloat size);
// The rounded rectangle filled with `fill`, then outlined in `outline` with `lineWidth`.
void fillAndOutline(const UIBezierPath& path, const UIColor& fill, const UIColor& outline, CGFloat lineWidth);
// The design's left-pointing arrow (3.5, −h) → (−3.5, 0) → (3.5, h) at `at`, turned by `angle`.
void fillArrow(CGContext& c, CGPoint at, CGFloat angle, CGFloat h, const UIColor& color);
