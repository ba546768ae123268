/*
 * Checks view geometry, hit testing, redrawing, autoresizing, animation and painting against
 * numbers worked out by hand. Tests that need a window show their views through a `UITestDriver`
 * and let time pass with `advance`, so frames can be counted and animations sampled at chosen
 * moments. The small view classes either record the calls they get or paint a known colour, which
 * is read back as pixels. A null view in a conversion stands for the window.
 */
#include "platform/uikit/UIView.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "platform/foundation/RunLoop.hpp"
#include "platform/testing/UITestDriver.hpp"
#include "platform/coregraphics/UIGraphics.hpp"
#include "platform/uikit/UIBezierPath.hpp"
#include "platform/uikit/UIWindow.hpp"

namespace {
class CountingView : public UIView {
public:
    using UIView::UIView;
    std::vector<CGRect> drawn;
    int layouts = 0;
    void draw(const CGRect& r) override { drawn.push_back(r); }
    void layoutSubviews() override { ++layouts; }
};

// Rotations go through sine and cosine, which leave rounding errors, so an exact comparison would
// be too strict.
void expectNear(CGPoint a, CGPoint b) {
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
}
}  // namespace

TEST(UIView, TransformTurnsAboutTheCentreAndFrameIsItsBoundingBox) {
    auto v = std::make_shared<UIView>(CGRect{10, 20, 100, 50});
    EXPECT_EQ(v->center(), (CGPoint{60, 45}));
    // Scaling by 2 about the centre (60, 45) gives 200 × 100, so the origin is 60 - 100 = -40 and
    // 45 - 50 = -5.
    v->setTransform(CGAffineTransform::scale(2, 2));
    EXPECT_EQ(v->frame(), (CGRect{-40, -5, 200, 100}));
    EXPECT_EQ(v->bounds(), (CGRect{0, 0, 100, 50}));
    // Replaces the scale instead of adding to it: a quarter turn of 100 × 50 is 50 × 100.
    v->setTransform(CGAffineTransform::rotationAngle(M_PI / 2));
    CGRect f = v->frame();
    EXPECT_NEAR(f.width(), 50, 1e-9);
    EXPECT_NEAR(f.height(), 100, 1e-9);
    EXPECT_NEAR(f.midX(), 60, 1e-9);
}

TEST(UIView, HitTestingAndConversionGoThroughTransforms) {
    UITestDriver driver({400, 400});
    auto outer = std::make_shared<UIView>(CGRect{100, 100, 200, 200});
    auto inner = std::make_shared<UIView>(CGRect{0, 0, 50, 50});
    outer->addSubview(inner);
    outer->setTransform(CGAffineTransform::rotationAngle(M_PI));  // upside down about (200, 200)
    driver.show(outer);
    auto w = driver.window();
    // The inner view's top-left corner now sits at the bottom-right of the outer one.
    expectNear(inner->convertTo(CGPoint{0, 0}, nullptr), {300, 300});
    // The inner origin sits at the window's (300, 300) with its axes reversed, so (290, 290) is
    // (10, 10) inside. The inner view covers 250 to 300 on both axes: (110, 110) hits only
    // `outer`, and (50, 50) is outside both.
    expectNear(inner->convert(CGPoint{290, 290}, nullptr), {10, 10});
    EXPECT_EQ(w->hitTest({290, 290}, nullptr), inner);
    EXPECT_EQ(w->hitTest({110, 110}, nullptr), outer);
    EXPECT_EQ(w->hitTest({50, 50}, nullptr), w);

    struct Case {
        const char* why;
        std::function<void()> change;
    };
    // Each change alone must let the touch fall through to `outer`; alpha 0.005 shows that nearly
    // transparent counts too. All three are restored after each case, so one cannot mask the next.
    for (auto& c : std::vector<Case>{{"hidden", [&] { inner->setHidden(true); }},
                                     {"no interaction", [&] { inner->setUserInteractionEnabled(false); }},
                                     {"transparent", [&] { inner->setAlpha(0.005); }}}) {
        c.change();
        EXPECT_EQ(w->hitTest({290, 290}, nullptr), outer) << c.why;
        inner->setHidden(false), inner->setUserInteractionEnabled(true), inner->setAlpha(1);
    }
    // A subview outside its superview's bounds is not hit even when the superview does not clip.
    auto outside = std::make_shared<UIView>(CGRect{-50, -50, 20, 20});
    inner->addSubview(outside);
    // The tested point is (-40, -40) in `inner`, which is (340, 340) in the window, beyond `outer`
    // as well.
    EXPECT_NE(w->hitTest(outside->convertTo(CGPoint{10, 10}, nullptr), nullptr), outside);
}

TEST(UIView, DirtyRectsAreMergedAndEachViewDrawsOncePerRefresh) {
    UITestDriver driver({300, 200});
    auto a = std::make_shared<CountingView>(CGRect{0, 0, 100, 100});
    auto b = std::make_shared<CountingView>(CGRect{200, 0, 100, 100});
    driver.show(a);
    driver.show(b);
    // Lets the first frames pass, so the counts below start from a settled state.
    driver.advance(0.1);
    a->drawn.clear(), b->drawn.clear();
    std::size_t frames = driver.window()->frameCount();

    a->setNeedsDisplay({0, 0, 10, 10});
    a->setNeedsDisplay({5, 5, 10, 10});
    // This mark covers the two before it, so one rectangle and one `draw` call remain.
    a->setNeedsDisplay();  // many marks in one refresh
    EXPECT_TRUE(driver.window()->frameRequested());
    driver.advance(1.0 / 60);
    EXPECT_EQ(driver.window()->frameCount(), frames + 1);
    EXPECT_EQ(a->drawn.size(), 1u);
    EXPECT_TRUE(b->drawn.empty()) << "a view outside the dirty rectangles is not drawn";
    EXPECT_EQ(driver.window()->lastPaintedRects(), (std::vector<CGRect>{{0, 0, 100, 100}}));

    a->setNeedsDisplay({0, 0, 10, 10});
    b->setNeedsDisplay({90, 90, 10, 10});
    driver.advance(1.0 / 60);
    // `b` starts at x = 200, so its (90, 90) is (290, 90) in the window. The two rectangles lie
    // far apart and stay separate.
    EXPECT_EQ(driver.window()->lastPaintedRects(), (std::vector<CGRect>{{0, 0, 10, 10}, {290, 90, 10, 10}}));
    // Frames never come faster than the refresh.
    a->setNeedsDisplay();
    driver.advance(0.001);
    a->setNeedsDisplay();
    driver.advance(0.001);
    EXPECT_LE(driver.window()->frameCount(), frames + 3);
}

TEST(UIView, AutoresizingAndLayoutPass) {
    auto parent = std::make_shared<CountingView>(CGRect{0, 0, 200, 100});
    auto fill = std::make_shared<UIView>(CGRect{10, 10, 180, 80});
    fill->setAutoresizingMask(UIViewAutoresizing(18));  // flexible width and height
    auto pinned = std::make_shared<UIView>(CGRect{150, 10, 40, 20});
    pinned->setAutoresizingMask(UIViewAutoresizing::flexibleLeftMargin);
    auto shared = std::make_shared<UIView>(CGRect{50, 0, 100, 10});
    shared->setAutoresizingMask(UIViewAutoresizing::flexibleLeftMargin | UIViewAutoresizing::flexibleWidth |
                                UIViewAutoresizing::flexibleRightMargin);
    parent->addSubview(fill), parent->addSubview(pinned), parent->addSubview(shared);
    // Clears the pending pass first, so the difference taken at the end counts only the resize.
    parent->layoutIfNeeded();
    int layouts = parent->layouts;
    // The parent gains 200 × 100. `fill` takes it all: 180 + 200 = 380 wide and 80 + 100 = 180
    // high. `pinned` moves by the full 200, from 150 to 350, and keeps its size. `shared` splits
    // the 200 by its ratio, adding 50 to the left margin and 100 to the width.
    parent->setFrame({0, 0, 400, 200});
    EXPECT_EQ(fill->frame(), (CGRect{10, 10, 380, 180}));
    EXPECT_EQ(pinned->frame(), (CGRect{350, 10, 40, 20}));
    EXPECT_EQ(shared->frame(), (CGRect{100, 0, 200, 10}));  // shared 50 : 100 : 50
    EXPECT_TRUE(parent->needsLayout());
    parent->layoutIfNeeded();
    parent->layoutIfNeeded();
    EXPECT_EQ(parent->layouts, layouts + 1);
}

TEST(UIView, SubviewOrderAndResponderChain) {
    auto root = std::make_shared<UIView>(CGRect{0, 0, 10, 10});
    auto a = std::make_shared<UIView>(), b = std::make_shared<UIView>(), c = std::make_shared<UIView>();
    // `true` places `c` above `a`, that is, after it in the list, which runs from back to front.
    root->addSubview(a), root->addSubview(b), root->insertSubview(c, a, true);
    EXPECT_EQ(root->subviews(), (std::vector<std::shared_ptr<UIView>>{a, c, b}));
    root->bringSubviewToFront(a);
    EXPECT_EQ(root->subviews().back(), a);
    EXPECT_EQ(root->layer()->sublayers().back(), a->layer());
    EXPECT_EQ(a->next(), root);
    a->removeFromSuperview();
    EXPECT_EQ(a->superview(), nullptr);
    EXPECT_EQ(root->subviews().size(), 2u);
}

TEST(UIView, AnimationsRunOnTheTestClock) {
    UITestDriver driver({200, 200});
    auto v = std::make_shared<UIView>(CGRect{0, 0, 10, 10});
    driver.show(v);
    bool finished = false;
    int completions = 0;
    // The linear curve makes half the time half the change: x goes from 5 to 105 and is 55 at 0.5
    // s. One timer step of 1/60 s moves the opacity by about 0.017 and x by about 1.7, which the
    // tolerances of 0.02 and 2 allow for.
    UIView::animate(1.0, 0, UIViewAnimationOptions::curveLinear, [&] {
        v->setAlpha(0);
        v->setCenter({105, 5});
    }, [&](bool f) { finished = f, ++completions; });
    EXPECT_EQ(v->alpha(), 0) << "the model value changes at once";
    EXPECT_FLOAT_EQ(v->layer()->opacity(), 1);
    driver.advance(0.5);
    EXPECT_NEAR(v->layer()->opacity(), 0.5, 0.02);
    EXPECT_NEAR(v->layer()->position().x, 55, 2);
    driver.advance(0.6);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(finished);
    EXPECT_FLOAT_EQ(v->layer()->opacity(), 0);

    // A newer animation of the same property takes over; the old one completes unfinished.
    std::vector<bool> results;
    UIView::animate(1.0, [&] { v->setAlpha(1); }, [&](bool f) { results.push_back(f); });
    driver.advance(0.2);
    UIView::animate(0.5, [&] { v->setAlpha(0.5); }, [&](bool f) { results.push_back(f); });
    // Runs past the end of both animations, 0.5 s for the new one and 0.8 s left of the old, so a
    // second completion of the old one would appear as a third result.
    driver.advance(1);
    EXPECT_EQ(results, (std::vector<bool>{false, true}));
    EXPECT_FLOAT_EQ(v->layer()->opacity(), 0.5);
}

TEST(UIViewDeathTest, ChangingAViewOffTheMainThreadStopsADebugBuild) {
#ifdef NDEBUG
    GTEST_SKIP() << "only debug builds check the thread";
#else
    // This style starts the test binary again for the death check instead of only forking, which
    // suits a statement that starts a thread. The lines before `EXPECT_DEATH` run again in that
    // process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    RunLoop::main();
    auto v = std::make_shared<UIView>(CGRect{0, 0, 10, 10});
    EXPECT_DEATH(std::thread([&] { v->setNeedsDisplay(); }).join(), "off the main thread");
#endif
}

namespace {
class FilledView : public UIView {
public:
    FilledView(CGRect frame, UIColor c, std::optional<CGRect> area = {}) : UIView(frame), colour(c), area(area) {}
    UIColor colour;
    std::optional<CGRect> area;
    void draw(const CGRect&) override {
        colour.setFill();
        UIBezierPath(area.value_or(bounds())).fill();
    }
};
}  // namespace

TEST(UIView, ABoundsOriginShiftsTheSubviewsAndTheViewsOwnDrawing) {
    // A scrolled container: bounds origin (0, 50) shows its content from y = 50 at its top.
    UITestDriver driver({200, 200});
    auto container = std::make_shared<UIView>(CGRect{10, 10, 100, 100});
    container->setBounds({0, 50, 100, 100});
    // Its frame is in the container's bounds space, so its window y is 10 + 50 - 50 = 10. Without
    // the shift it would cover y from 60 to 80, which the pixel at (15, 65) rules out.
    auto child = std::make_shared<FilledView>(CGRect{0, 50, 20, 20}, UIColor::red());
    container->addSubview(child);
    // A view whose bounds start at (5, 5) shows a square drawn there at its top-left.
    auto shifted = std::make_shared<FilledView>(CGRect{40, 60, 30, 30}, UIColor::green(), CGRect{5, 5, 10, 10});
    shifted->setBounds({5, 5, 30, 30});
    container->addSubview(shifted);
    driver.show(container);

    driver.screenshot();
    auto pixelAt = [&](int x, int y) { return driver.window()->backend().context().pixel(x, y); };
    EXPECT_EQ(pixelAt(15, 15), 0xFFFF0000u) << "the child sits at the container's top-left";
    EXPECT_EQ(pixelAt(15, 65), 0xFF000000u) << "and not 50 points lower";
    // `shifted` starts at (10 + 40, 10 + 60 - 50) = (50, 20) in the window, and its square, drawn
    // at (5, 5), lands right there, 10 points wide. So (55, 25) is inside the square, while (65,
    // 35) is past it but still in the view.
    EXPECT_EQ(pixelAt(55, 25), 0xFF00FF00u);
    EXPECT_EQ(pixelAt(65, 35), 0xFF000000u);
    EXPECT_EQ(child->convertTo(CGPoint{0, 0}, nullptr), (CGPoint{10, 10}));
    EXPECT_EQ(driver.window()->hitTest({15, 15}, nullptr), child);
}

TEST(UIView, ClearingInsideDrawUncoversWhatLiesBelow) {
    class ClearingView : public UIView {
    public:
        using UIView::UIView;
        void draw(const CGRect& rect) override {
            UIGraphicsGetCurrentContext()->clear(rect);
            UIColor::green().setFill();
            UIBezierPath(CGRect{0, 0, 10, 10}).fill();
        }
    };
    UITestDriver driver({100, 100});
    driver.show(std::make_shared<FilledView>(CGRect{0, 0, 100, 100}, UIColor::red()));
    auto top = std::make_shared<ClearingView>(CGRect{20, 20, 50, 50});
    driver.show(top);
    // The green square covers (20, 20) to (30, 30) in the window, and (50, 50) lies in the cleared
    // part. The second frame follows a mark on `top` alone, so the red must show again although
    // its view was not marked.
    for (int frame = 0; frame < 2; ++frame) {
        driver.screenshot();
        auto& ctx = driver.window()->backend().context();
        EXPECT_EQ(ctx.pixel(25, 25), 0xFF00FF00u) << frame;
        EXPECT_EQ(ctx.pixel(50, 50), 0xFFFF0000u) << "the backdrop shows through, frame " << frame;
        top->setNeedsDisplay();
    }
}
