#pragma once
// Drives a headless window from tests: touches by point or by view, multi-finger sequences, the
// wheel and typed text, the test clock pumped frame by frame, screenshots with content measures,
// and the controllers presented on the window. It installs a test clock and makes the idiom
// phone for its lifetime.
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/DispatchClock.hpp"
#include "platform/uikit/UIWindow.hpp"

class UIViewController;

// What a screenshot shows, for comparing two renders without exact pixels.
struct UIContentMeasure {
    double coverage = 0;   // share of pixels differing from the background (the top-left pixel)
    double meanRed = 0, meanGreen = 0, meanBlue = 0;  // 0…1 over every pixel
    CGRect extent;         // bounding box of the differing pixels, in pixels
    // How far apart two measures are: the largest difference of their fractions and means.
    double distance(const UIContentMeasure& other) const;
};
UIContentMeasure measureContent(const class CGImage& image);

class UITestDriver {
public:
    explicit UITestDriver(CGSize size = {1024, 768}, CGFloat scale = 1);
    ~UITestDriver();

    std::shared_ptr<UIWindow> window() const { return window_; }
    TestClock& clock() { return clock_; }
    void show(const std::shared_ptr<UIViewController>& root);
    void show(const std::shared_ptr<UIView>& view);

    // Touches: id 0 is the mouse; others are fingers. Each call pumps the loop once.
    void down(CGPoint at, int id = 0);
    void move(CGPoint to, int id = 0);
    void up(CGPoint at, int id = 0);
    void tap(CGPoint at, int id = 0);
    void tap(const std::shared_ptr<UIView>& view);
    // A straight drag in `steps` moves.
    void drag(CGPoint from, CGPoint to, int steps = 8, int id = 0);
    CGPoint centre(const std::shared_ptr<UIView>& view) const;
    void wheel(CGPoint at, CGFloat dx, CGFloat dy);
    void type(const std::string& text);

    // Moves the clock by `seconds`, running every frame, timer and block that falls due.
    void advance(double seconds);
    // Runs what is ready now and a pending frame.
    void pump();
    // The controller in front: the last one presented by the root or by any child it holds.
    std::shared_ptr<UIViewController> presented() const;
    std::shared_ptr<CGImage> screenshot();
    bool screenshot(const std::string& path);

private:
    TestClock clock_;
    std::shared_ptr<UIWindow> window_;
    UIUserInterfaceIdiom savedIdiom_;
};
