#pragma once
// The root of a view tree: holds the root view controller and what it presents, turns input into
// touches, wheel and text for its views, and paints dirty rectangles on its frame clock.
// Decided here:
// - The frame clock: any change that needs drawing or layout asks for a frame; frames run on the
//   main run loop at most once per display refresh (`refreshInterval`), doing layout, then drawing
//   the dirty rectangles (merged; more than 16 become their bounding box), then presenting them.
// - Touches: the left mouse button is touch 0; SDL fingers are further touches. Each touch goes to
//   the view hit at touch-down for its whole life. A view without multiple touch gets only its
//   first touch; later ones are dropped. The recognizers of the view and its ancestors see each
//   touch first (see UIGestureRecognizer.hpp).
// - Every touch in progress is cancelled when a controller is presented modally, when the window
//   loses the pointer, and when the window is hidden or minimised.
// - The wheel goes to the view under the pointer (`scrollWheel`, up the responder chain), typed
//   text and editing keys to the first responder.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/UIEvent.hpp"
#include "platform/uikit/UIView.hpp"
#include "platform/uikit/UIWindowBackend.hpp"

class UIViewController;
class CGImage;

class UIWindow : public UIView {
public:
    // A headless window of the screen's size at the screen's scale; SDL gives it a real one.
    UIWindow();
    explicit UIWindow(CGRect frame, CGFloat scale = 0);
    ~UIWindow() override;

    std::shared_ptr<UIViewController> rootViewController() const { return root_; }
    void setRootViewController(const std::shared_ptr<UIViewController>& controller);
    void makeKeyAndVisible();
    bool isKeyWindow() const;
    static std::shared_ptr<UIWindow> keyWindow();
    std::shared_ptr<UIResponder> next() const override { return nullptr; }

    // Output.
    void setBackend(std::unique_ptr<UIWindowBackend> backend);
    UIWindowBackend& backend() { return *backend_; }
    CGFloat screenScale() const { return backend_->scale(); }
    void setFrame(const CGRect& frame) override;
    // Writes the window's pixels as they are now; false when the file cannot be written.
    bool screenshot(const std::string& pngPath);
    std::shared_ptr<CGImage> snapshot();

    // The frame clock.
    void requestFrame();
    bool frameRequested() const { return frameScheduled_; }
    // Runs a frame now, whether asked for or not.
    void renderFrame();
    std::size_t frameCount() const { return frames_; }
    const std::vector<CGRect>& lastPaintedRects() const { return lastPainted_; }
    // What a frame paints, into any context: each rectangle cleared and the tree drawn clipped to it.
    void paintDamage(CGContext& ctx, const std::vector<CGRect>& rects);
    void viewNeedsDisplay(UIView& view);
    void viewWillMove(UIView& view);
    void addDamage(const CGRect& windowRect);

    // Input, in window coordinates (points).
    void touchDown(int id, CGPoint at, double timestamp = -1);
    void touchMove(int id, CGPoint to, double timestamp = -1);
    void touchUp(int id, CGPoint at, double timestamp = -1);
    void cancelAllTouches();
    void pointerLeft() { cancelAllTouches(); }
    void scrollWheel(CGPoint at, CGFloat dx, CGFloat dy);
    void typeText(const std::string& text);
    void typeBackspace();
    bool pressKey(UIKey key, UIKeyModifiers modifiers = {}) override;
    bool hasTouches() const { return !tracked_.empty(); }

    using UIView::scrollWheel;

private:
    // Shared, so a delivery holds its touches, views and recognizers to its end even when an
    // action it runs (a presentation, a dismissal) ends every touch.
    struct Tracked {
        int id;
        std::shared_ptr<UITouch> touch;
        std::shared_ptr<UIView> view;
        std::vector<std::shared_ptr<UIGestureRecognizer>> recognizers;
        bool viewCancelled = false;
        bool viewSawBegin = false;
        bool over = false;  // ended or cancelled: later phases of a delivery under way skip it
    };
    using TrackedRef = std::shared_ptr<Tracked>;
    // Presentations stay in the root view's space as it moves or scales (see UIPresentation.hpp).
    void keepPresentationsWithRoot();
    void deliver(UITouchPhase phase, const std::vector<TrackedRef>& changed, double time);
    void cancelRecognized(UIEvent& event, const std::vector<TrackedRef>& changed);
    TrackedRef find(int id);
    double stamp(double timestamp) const;

    std::shared_ptr<UIViewController> root_;
    std::unique_ptr<UIWindowBackend> backend_;
    bool frameScheduled_ = false;
    bool dispatchingKey_ = false;
    double lastFrame_ = -1e9;
    std::size_t frames_ = 0;
    std::vector<CGRect> damage_;
    std::vector<std::weak_ptr<UIView>> moved_;
    std::vector<std::weak_ptr<UIView>> dirtyViews_;
    std::vector<CGRect> lastPainted_;
    std::vector<TrackedRef> tracked_;
    struct LastTap {
        double time = -1e9;
        CGPoint at;
        int count = 0;
    } lastTap_;
};
