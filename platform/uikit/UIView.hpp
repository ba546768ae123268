#pragma once
// A rectangle of the screen that draws itself and answers touches; views form a tree whose
// root is a window. Every view has a layer that holds what is drawn (see CALayer.hpp).
// Decided here:
// - Geometry as on the platform: `center` in the superview, `bounds` in the view's own space,
//   `transform` turning the view about its centre; `frame` is the bounding box of the transformed
//   bounds. Setting `frame` under a transform other than identity moves the centre only.
// - `setNeedsDisplay` marks a rectangle of the view; the marks of one refresh are merged into
//   the window's dirty rectangles and each marked view is drawn at most once per refresh. Only
//   dirty rectangles of the window are repainted.
// - Layout: a change of bounds size resizes the subviews by their autoresizing masks and marks the
//   view for layout; `layoutSubviews` runs top-down before drawing, once per refresh.
// - Autoresizing shares a change of the superview's size among the flexible parts of an axis in
//   proportion to their current lengths (equally when all are 0).
// - Hit testing skips views that are hidden, have interaction off or alpha below 0.01, and
//   points outside the bounds (also of views that do not clip), through every transform.
// - `UIView::animate` changes the model values at once and shows the change over the duration,
//   driven by a timer on the main run loop; a new animation of the same property takes over and
//   the old one completes with `false`.
// - A view that is not opaque and clears inside `draw(_:)` uncovers the views and background
//   below it, as with a backing store of its own.
// - Debug builds stop the program when a view is changed off the main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/coregraphics/CGAffineTransform.hpp"
#include "platform/coregraphics/CGContext.hpp"
#include "platform/quartzcore/CALayer.hpp"
#include "platform/uikit/NSCoder.hpp"
#include "platform/uikit/UIColor.hpp"
#include "platform/uikit/UIResponder.hpp"
#include "platform/uikit/UITraitCollection.hpp"

class UIWindow;
class UIViewController;
class UIGestureRecognizer;

enum class UIViewContentMode : int {
    scaleToFill = 0, scaleAspectFit, scaleAspectFill, redraw, center, top, bottom, left, right,
    topLeft, topRight, bottomLeft, bottomRight,
};

enum class UIViewAutoresizing : unsigned {
    none = 0,
    flexibleLeftMargin = 1,
    flexibleWidth = 2,
    flexibleRightMargin = 4,
    flexibleTopMargin = 8,
    flexibleHeight = 16,
    flexibleBottomMargin = 32,
};
inline constexpr UIViewAutoresizing operator|(UIViewAutoresizing a, UIViewAutoresizing b) {
    return UIViewAutoresizing(unsigned(a) | unsigned(b));
}
inline constexpr bool hasFlag(UIViewAutoresizing set, UIViewAutoresizing f) { return (unsigned(set) & unsigned(f)) != 0; }

enum class UIViewAnimationOptions : unsigned {
    none = 0,
    allowUserInteraction = 1 << 1,
    beginFromCurrentState = 1 << 2,
    curveEaseInOut = 0 << 16,
    curveEaseIn = 1 << 16,
    curveEaseOut = 2 << 16,
    curveLinear = 3 << 16,
};
inline constexpr UIViewAnimationOptions operator|(UIViewAnimationOptions a, UIViewAnimationOptions b) {
    return UIViewAnimationOptions(unsigned(a) | unsigned(b));
}

inline constexpr CGFloat UIViewNoIntrinsicMetric = -1;

// Stops a debug build when called off the main thread.
void UIKitAssertMainThread(const char* what);

class UIView : public UIResponder, public CALayerDelegate {
public:
    explicit UIView(CGRect frame = {});
    explicit UIView(const NSCoder& coder);
    ~UIView() override;
    virtual void awakeFromNib() {}

    // Geometry.
    CGRect frame() const;
    virtual void setFrame(const CGRect& frame);
    CGRect bounds() const { return bounds_; }
    virtual void setBounds(const CGRect& bounds);
    CGPoint center() const { return center_; }
    void setCenter(CGPoint c);
    CGAffineTransform transform() const { return transform_; }
    void setTransform(const CGAffineTransform& t);

    // Coordinates of another view (null: the window's) in this view's, and back.
    CGPoint convert(CGPoint point, const UIView* from) const;
    CGPoint convert(CGPoint point, const std::shared_ptr<UIView>& from) const { return convert(point, from.get()); }
    CGPoint convertTo(CGPoint point, const UIView* to) const;
    CGRect convert(const CGRect& rect, const UIView* from) const;
    CGRect convertTo(const CGRect& rect, const UIView* to) const;
    CGPoint convertFromWindow(CGPoint p) const;
    // From this view's space to the root's (the window's).
    CGAffineTransform transformToWindow() const;
    CGAffineTransform transformToSuperview() const;

    // Tree.
    std::shared_ptr<UIView> superview() const { return superview_.lock(); }
    const std::vector<std::shared_ptr<UIView>>& subviews() const { return subviews_; }
    void addSubview(const std::shared_ptr<UIView>& view);
    void insertSubview(const std::shared_ptr<UIView>& view, std::size_t index);
    void insertSubview(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& above, bool aboveIt);
    void removeFromSuperview();
    void bringSubviewToFront(const std::shared_ptr<UIView>& view);
    void sendSubviewToBack(const std::shared_ptr<UIView>& view);
    bool isDescendant(const UIView* of) const;
    std::shared_ptr<UIWindow> window() const;
    virtual void willMoveToSuperview(const std::shared_ptr<UIView>&) {}
    virtual void didMoveToSuperview() {}
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(const std::shared_ptr<UIView>&) {}
    virtual void willRemoveSubview(const std::shared_ptr<UIView>&) {}
    int tag() const { return tag_; }
    void setTag(int t) { tag_ = t; }
    std::shared_ptr<UIView> viewWithTag(int tag);
    // Pre-order: this view, then each subview's tree in order.
    void forEachDescendant(const std::function<void(UIView&)>& f);

    // Look.
    bool isHidden() const { return hidden_; }
    void setHidden(bool h);
    CGFloat alpha() const { return alpha_; }
    void setAlpha(CGFloat a);
    bool isOpaque() const { return layer_->isOpaque(); }
    void setOpaque(bool o) { layer_->setOpaque(o); }
    std::optional<UIColor> backgroundColor() const { return backgroundColor_; }
    virtual void setBackgroundColor(std::optional<UIColor> c);
    bool clipsToBounds() const { return layer_->masksToBounds(); }
    void setClipsToBounds(bool c);
    UIViewContentMode contentMode() const { return contentMode_; }
    void setContentMode(UIViewContentMode m) { contentMode_ = m; }
    std::optional<UIColor> tintColor() const;
    void setTintColor(std::optional<UIColor> c) { tintColor_ = c; }
    const std::shared_ptr<CALayer>& layer() const { return layer_; }

    // Input.
    bool isUserInteractionEnabled() const { return userInteraction_; }
    void setUserInteractionEnabled(bool e) { userInteraction_ = e; }
    bool isMultipleTouchEnabled() const { return multipleTouch_; }
    void setMultipleTouchEnabled(bool e) { multipleTouch_ = e; }
    bool isExclusiveTouch() const { return exclusiveTouch_; }
    void setExclusiveTouch(bool e) { exclusiveTouch_ = e; }
    virtual std::shared_ptr<UIView> hitTest(CGPoint point, UIEvent* event);
    virtual bool pointInside(CGPoint point, UIEvent* event) const;
    void addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& r);
    void removeGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& r);
    const std::vector<std::shared_ptr<UIGestureRecognizer>>& gestureRecognizers() const { return recognizers_; }
    // Resigns the first responder if it is this view or one inside it.
    bool endEditing(bool force);

    // Drawing.
    virtual void draw(const CGRect& rect);
    void setNeedsDisplay();
    void setNeedsDisplay(const CGRect& rect);
    bool needsDisplay() const { return dirty_.has_value(); }
    // The marked rectangle (bounds space), none when clean.
    std::optional<CGRect> dirtyRect() const { return dirty_; }
    // Draws this view and its subviews, as they are now, into `context` (bounds origin at the
    // context's origin); marks nothing clean. For tests and snapshots.
    void drawHierarchy(CGContext& context);

    // Layout.
    virtual void layoutSubviews() {}
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    void layoutIfNeeded();
    UIViewAutoresizing autoresizingMask() const { return autoresizing_; }
    void setAutoresizingMask(UIViewAutoresizing m) { autoresizing_ = m; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool a) { autoresizesSubviews_ = a; }
    virtual CGSize intrinsicContentSize() const { return {UIViewNoIntrinsicMetric, UIViewNoIntrinsicMetric}; }
    void invalidateIntrinsicContentSize() { setNeedsLayout(); }
    virtual CGSize sizeThatFits(CGSize size) const { return bounds_.size.width || bounds_.size.height ? bounds_.size : size; }
    void sizeToFit();
    virtual UITraitCollection traitCollection() const;

    // Responder chain: a controller's root view answers its controller, others their superview.
    std::shared_ptr<UIResponder> next() const override;
    std::shared_ptr<UIViewController> viewController() const { return controller_.lock(); }
    void setViewController(const std::shared_ptr<UIViewController>& c) { controller_ = c; }

    // Animation.
    static void animate(double duration, double delay, UIViewAnimationOptions options,
                        std::function<void()> animations, std::function<void(bool)> completion = {});
    static void animate(double duration, std::function<void()> animations,
                        std::function<void(bool)> completion = {}) {
        animate(duration, 0, UIViewAnimationOptions::none, std::move(animations), std::move(completion));
    }
    static bool areAnimationsEnabled();
    static void setAnimationsEnabled(bool e);
    static void performWithoutAnimation(const std::function<void()>& f);

    // CALayerDelegate: draws through `draw(_:)` with the layer's context made current.
    void drawLayer(CALayer& layer, CGContext& context) override;

    // The window's side of the drawing pass.
    void markClean() { dirty_.reset(); }
    // How many times `draw(_:)` has run.
    std::size_t drawCount() const { return drawCount_; }
    // The bounding box of this view and its visible subviews in window coordinates.
    CGRect windowExtent() const;

protected:
    // For subclasses that give the view another layer (shape layers).
    void replaceLayer(std::shared_ptr<CALayer> layer);

private:
    friend class UIViewAnimator;
    void setup(CGRect frame);
    void syncLayerGeometry();
    void boundsSizeChanged(CGSize old);
    void autoresize(CGSize oldSuperSize, CGSize newSuperSize);
    void geometryWillChange();
    void movedToWindow(const std::shared_ptr<UIWindow>& w);
    void attach(const std::shared_ptr<UIView>& view, std::optional<std::size_t> index);

    CGPoint center_;
    CGRect bounds_;
    CGAffineTransform transform_;
    CGFloat alpha_ = 1;
    bool hidden_ = false;
    std::optional<UIColor> backgroundColor_;
    std::optional<UIColor> tintColor_;
    UIViewContentMode contentMode_ = UIViewContentMode::scaleToFill;
    bool userInteraction_ = true;
    bool multipleTouch_ = false;
    bool exclusiveTouch_ = false;
    int tag_ = 0;
    UIViewAutoresizing autoresizing_ = UIViewAutoresizing::none;
    bool autoresizesSubviews_ = true;
    bool needsLayout_ = true;
    std::optional<CGRect> dirty_;
    std::size_t drawCount_ = 0;
    bool clearsContent_ = true;  // until a draw shows otherwise
    std::shared_ptr<CALayer> layer_;
    std::weak_ptr<UIView> superview_;
    std::vector<std::shared_ptr<UIView>> subviews_;
    std::vector<std::shared_ptr<UIGestureRecognizer>> recognizers_;
    std::weak_ptr<UIViewController> controller_;
    std::weak_ptr<UIWindow> window_;  // the root window, kept by movedToWindow
};
