#pragma once
// A drawing context: a graphics-state stack (transform, clip, colours, line, alpha, blend mode,
// shadow) and a current path, over one of two backends: `CGCairoContext` paints pixels with
// Cairo, `CGRecordingContext` records each operation for exact-geometry tests.
//
// Decided here:
// - Path points are taken through the transform when they are added (the path lives in device
//   space); a stroke's width is taken through the transform when it is stroked.
// - Device space is the base space (points, y down) scaled by `baseScale` (pixels per point).
// - The shadow's offset and blur are in base space: the screen's scale applies, the transforms
//   set on the context do not. A positive offset height moves the shadow down. The blur is a
//   Gaussian of standard deviation blur / 2. A zero offset with zero blur, or a colour with alpha
//   0, switches the shadow off. The shadow's alpha is multiplied by the context's alpha.
// - A transparency layer begins with alpha 1, no shadow and normal blending; on its end it is
//   composited with the alpha, shadow and blend mode in force when it began, and the state it
//   began in comes back (saves left open inside it are closed).
// - `restoreGState` without a matching save is ignored and counted (`unbalancedRestores`).
// - Drawing a path consumes it; clipping to it too.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/coregraphics/CGAffineTransform.hpp"
#include "platform/coregraphics/CGColor.hpp"
#include "platform/coregraphics/CGGradient.hpp"
#include "platform/coregraphics/CGImage.hpp"
#include "platform/coregraphics/CGPath.hpp"

enum class CGLineCap { butt, round, square };
enum class CGLineJoin { miter, round, bevel };
enum class CGPathDrawingMode { fill, eoFill, stroke, fillStroke, eoFillStroke };
enum class CGBlendMode : int {
    normal = 0, multiply, screen, overlay, darken, lighten, colorDodge, colorBurn, softLight,
    hardLight, difference, exclusion, hue, saturation, color, luminosity,
    clear, copy, sourceIn, sourceOut, sourceAtop, destinationOver, destinationIn, destinationOut,
    destinationAtop, xOR, plusDarker, plusLighter
};

enum class CGTextAlignment { left, center, right };

// A laid-out text block as NSString drawing hands it to the context.
struct CGTextRun {
    std::string text;
    std::string fontName;
    CGFloat fontSize = 0;
    CGRect rect;                 // user space: the layout box (its width wraps the lines)
    CGTextAlignment alignment = CGTextAlignment::left;
    CGColor color = CGColor::black();
    void* layout = nullptr;      // the PangoLayout, owned by the layout cache
};

// The shadow as it is drawn: offset and blur already in device pixels.
struct CGShadow {
    CGSize offset;
    CGFloat blur = 0;
    CGColor color;
};

// The clip paths in force, each intersected with the ones before. Saving a state shares them;
// a clip added copies them first, so states saved earlier keep theirs.
class CGClipStack {
public:
    bool empty() const { return !paths_ || paths_->empty(); }
    std::size_t size() const { return paths_ ? paths_->size() : 0; }
    std::vector<CGPath>::const_iterator begin() const { return paths().begin(); }
    std::vector<CGPath>::const_iterator end() const { return paths().end(); }
    const CGPath& back() const { return paths().back(); }
    void push(CGPath p) {
        auto next = paths_ ? std::make_shared<std::vector<CGPath>>(*paths_) : std::make_shared<std::vector<CGPath>>();
        next->push_back(std::move(p));
        paths_ = std::move(next);
    }
    friend bool operator==(const CGClipStack& a, const CGClipStack& b) {
        return a.paths_ == b.paths_ || a.paths() == b.paths();
    }

private:
    const std::vector<CGPath>& paths() const {
        static const std::vector<CGPath> none;
        return paths_ ? *paths_ : none;
    }
    std::shared_ptr<const std::vector<CGPath>> paths_;
};

struct CGGState {
    CGAffineTransform ctm;
    CGColor fillColor = CGColor::black();
    CGColor strokeColor = CGColor::black();
    CGFloat lineWidth = 1;
    CGLineCap lineCap = CGLineCap::butt;
    CGLineJoin lineJoin = CGLineJoin::miter;
    CGFloat miterLimit = 10;
    CGFloat alpha = 1;
    CGBlendMode blendMode = CGBlendMode::normal;
    std::optional<CGShadow> shadow;
    CGClipStack clips;           // device space
    std::optional<CGRect> clipBox;  // device space; none while unclipped
    int layerDepth = 0;
};

class CGContext {
public:
    CGContext(CGSize sizeInPoints, CGFloat baseScale);
    virtual ~CGContext();
    CGContext(const CGContext&) = delete;
    CGContext& operator=(const CGContext&) = delete;

    CGSize size() const { return size_; }
    CGFloat baseScale() const { return baseScale_; }
    const CGGState& state() const { return state_; }

    // State stack.
    void saveGState();
    void restoreGState();
    int gStateDepth() const { return int(stack_.size()); }
    int unbalancedRestores() const { return unbalancedRestores_; }

    // Transform (user space to device space, base scale included).
    void translateBy(CGFloat x, CGFloat y);
    void scaleBy(CGFloat x, CGFloat y);
    void rotate(CGFloat radians);
    void concatenate(const CGAffineTransform& t);
    CGAffineTransform ctm() const { return state_.ctm; }
    // The user-space transform without the base scale, as views read it.
    CGAffineTransform userSpaceTransform() const;

    // The current path.
    void beginPath();
    void move(CGPoint to);
    void addLine(CGPoint to);
    void addQuadCurve(CGPoint to, CGPoint control);
    void addCurve(CGPoint to, CGPoint control1, CGPoint control2);
    void closePath();
    void addRect(const CGRect& r);
    void addEllipse(const CGRect& r);
    void addArc(CGPoint center, CGFloat radius, CGFloat startAngle, CGFloat endAngle, bool clockwise);
    void addPath(const CGPath& path);
    bool isPathEmpty() const { return path_.isEmpty(); }
    // User space; null when empty.
    CGRect boundingBoxOfPath() const;
    const CGPath& devicePath() const { return path_; }

    // Painting.
    void fillPath(CGPathFillRule rule = CGPathFillRule::winding);
    void eoFillPath() { fillPath(CGPathFillRule::evenOdd); }
    void strokePath();
    void drawPath(CGPathDrawingMode mode);
    void fill(const CGRect& r);
    void stroke(const CGRect& r);
    void fillEllipse(const CGRect& r);
    void strokeEllipse(const CGRect& r);
    void strokeLineSegments(const std::vector<CGPoint>& points);
    // Makes the rectangle fully transparent (no blending, no shadow).
    void clear(const CGRect& r);
    // How many times `clear` has run on this context.
    std::size_t clearCount() const { return clears_; }
    void drawLinearGradient(const CGGradient& gradient, CGPoint start, CGPoint end,
                            CGGradientDrawingOptions options);
    // The image's rows are drawn top to bottom inside `rect` (user space).
    void draw(const CGImage& image, const CGRect& rect);
    void drawText(const CGTextRun& run);

    // Clipping.
    void clip(CGPathFillRule rule = CGPathFillRule::winding);
    void clip(const CGRect& r);
    // User space; the whole context while unclipped.
    CGRect boundingBoxOfClipPath() const;

    // Attributes.
    void setFillColor(const CGColor& c) { state_.fillColor = c; }
    void setStrokeColor(const CGColor& c) { state_.strokeColor = c; }
    void setLineWidth(CGFloat w) { state_.lineWidth = w; }
    void setLineCap(CGLineCap cap) { state_.lineCap = cap; }
    void setLineJoin(CGLineJoin join) { state_.lineJoin = join; }
    void setMiterLimit(CGFloat limit) { state_.miterLimit = limit; }
    void setAlpha(CGFloat a) { state_.alpha = a; }
    void setBlendMode(CGBlendMode mode) { state_.blendMode = mode; }
    void setShadow(CGSize offset, CGFloat blur, std::optional<CGColor> color);
    // Black at alpha 1/3.
    void setShadow(CGSize offset, CGFloat blur);

    void beginTransparencyLayer();
    void endTransparencyLayer();

protected:
    // Backend hooks; the base has already updated `state()` when they run.
    virtual void backendSave() {}
    virtual void backendRestore() {}
    virtual void backendClip(const CGPath& devicePath, CGPathFillRule rule) = 0;
    virtual void backendFill(const CGPath& devicePath, CGPathFillRule rule) = 0;
    virtual void backendStroke(const CGPath& devicePath) = 0;
    virtual void backendClear(const CGRect& deviceRect) = 0;
    virtual void backendGradient(const CGGradient& g, CGPoint start, CGPoint end, CGGradientDrawingOptions o) = 0;
    virtual void backendImage(const CGImage& image, const CGRect& rect) = 0;
    virtual void backendText(const CGTextRun& run) = 0;
    // `outer` is the state the layer is composited with.
    virtual void backendBeginLayer(const CGGState& outer) = 0;
    virtual void backendEndLayer(const CGGState& outer) = 0;

private:
    CGSize size_;
    CGFloat baseScale_;
    CGGState state_;
    std::vector<CGGState> stack_;
    std::vector<CGGState> layers_;  // the states the open layers began in
    CGPath path_;
    int unbalancedRestores_ = 0;
    std::size_t clears_ = 0;
};
