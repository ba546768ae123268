/*
 * Keeps a view tree painted and feeds it input. Changes gather in `damage_`, `dirtyViews_` and
 * `moved_`, and `requestFrame` queues one `renderFrame`, which runs layout, turns all three into
 * merged rectangles, paints them into the backend's context and presents them. A touch becomes a
 * `Tracked` record at touch-down, and its later phases go through `deliver`, which serves the
 * recognizers first and the views after them. Handlers may re-enter the window, so records are
 * flagged or unlisted before calls go out. The window must be owned by a `shared_ptr` before a
 * frame or touch is asked for, as these paths call `shared_from_this`.
 */
#include "platform/uikit/UIWindow.hpp"

#include <algorithm>
#include <cmath>

#include "platform/foundation/DispatchClock.hpp"
#include "platform/foundation/DispatchQueue.hpp"
#include "platform/uikit/UIGestureRecognizer.hpp"
#include "platform/uikit/UIPresentation.hpp"
#include "platform/uikit/UIScreen.hpp"
#include "platform/uikit/UIViewController.hpp"

namespace {
constexpr double kTapInterval = 0.35;
constexpr CGFloat kTapSlop = 22;
constexpr std::size_t kMaxDirtyRects = 16;

// A weak slot, so being key does not keep a window alive; once it is destroyed, `lock` gives null
// and there is no key window.
std::weak_ptr<UIWindow>& keyWindowSlot() {
    static std::weak_ptr<UIWindow> key;
    return key;
}
}  // namespace

UIHeadlessBackend::UIHeadlessBackend(CGSize points, CGFloat scale) : scale_(scale) { resize(points); }

void UIHeadlessBackend::resize(CGSize points) {
    // A side below 1 point is raised to 1, so an empty window still has a context. The new context
    // holds none of the old pixels, so callers must damage the whole window after a resize.
    context_ = std::make_unique<CGCairoContext>(CGSize{std::max(points.width, 1.0), std::max(points.height, 1.0)}, scale_);
}

UIWindow::UIWindow() : UIWindow(UIScreen::main().bounds(), 0) {}

UIWindow::UIWindow(CGRect frame, CGFloat scale) : UIView(frame) {
    backend_ = std::make_unique<UIHeadlessBackend>(frame.size, scale > 0 ? scale : UIScreen::main().scale());
    // Pushed directly because `addDamage` would request a frame, and `shared_from_this` cannot
    // work inside a constructor.
    damage_.push_back(bounds());  // the first frame paints everything
}

UIWindow::~UIWindow() = default;

void UIWindow::setBackend(std::unique_ptr<UIWindowBackend> backend) {
    backend_ = std::move(backend);
    // The new backend may have been made for another size, and its context has none of this
    // window's pixels, hence the full damage that follows.
    backend_->resize(bounds().size);
    addDamage(bounds());
}

void UIWindow::setFrame(const CGRect& frame) {
    CGSize old = bounds().size;
    // The controller hears of the new size while the window still has the old one. A move without
    // a size change is not a transition.
    if (root_ && old != frame.size) root_->viewWillTransition(frame.size);
    UIView::setFrame(frame);
    keepPresentationsWithRoot();
    // Only a new size needs a new context; after a mere move the painted pixels stay valid.
    if (old != bounds().size && backend_) {
        backend_->resize(bounds().size);
        addDamage(bounds());
    }
}

void UIWindow::keepPresentationsWithRoot() {
    if (!root_ || !root_->isViewLoaded()) return;
    const auto view = root_->view();
    if (view->superview().get() != this) return;
    // Loops over a copy, so a change to the subview list during `matchRoot` cannot invalidate the
    // iteration.
    for (const auto& s : std::vector<std::shared_ptr<UIView>>(subviews()))
        if (s != view && UIPresentation::isContainer(*s)) UIPresentation::matchRoot(*s, *view);
}

void UIWindow::setRootViewController(const std::shared_ptr<UIViewController>& controller) {
    if (root_ == controller) return;
    // The loaded test keeps a controller that never showed its view from loading it just to have
    // it removed.
    if (root_ && root_->isViewLoaded()) root_->view()->removeFromSuperview();
    root_ = controller;
    if (!controller) return;
    auto view = controller->view();
    view->setFrame(bounds());
    view->setAutoresizingMask(UIViewAutoresizing::flexibleWidth | UIViewAutoresizing::flexibleHeight);
    // The appearance calls bracket the insertion: begin before the view enters the tree, end
    // after. Index 0 puts it beneath subviews already there, such as presentation containers.
    controller->beginAppearance(true);
    insertSubview(view, 0);
    controller->endAppearance(true);
}

void UIWindow::makeKeyAndVisible() {
    keyWindowSlot() = std::static_pointer_cast<UIWindow>(shared_from_this());
    setHidden(false);
    requestFrame();
}

bool UIWindow::isKeyWindow() const { return keyWindowSlot().lock().get() == this; }
std::shared_ptr<UIWindow> UIWindow::keyWindow() { return keyWindowSlot().lock(); }

// ---- frame clock

void UIWindow::requestFrame() {
    // Requests made while a frame is queued fold into that frame.
    if (frameScheduled_) return;
    frameScheduled_ = true;
    double now = DispatchClock::now();
    // Keeps frames one refresh apart. With the last frame at 10.000 and an interval of 1/60, a
    // request at 10.005 waits about 0.0117 seconds; after a longer idle time the delay is 0.
    double next = std::max(now, lastFrame_ + backend_->refreshInterval());
    // Weak, so a queued frame neither prolongs the window's life nor runs on a destroyed one.
    std::weak_ptr<UIWindow> weak = std::static_pointer_cast<UIWindow>(shared_from_this());
    DispatchQueue::main().asyncAfter(next - now, [weak] {
        if (auto w = weak.lock()) w->renderFrame();
    });
}

void UIWindow::viewNeedsDisplay(UIView& view) {
    // Only the view is noted here; its dirty rectangle is read in `renderFrame` after layout, so
    // it covers later changes too.
    dirtyViews_.push_back(std::static_pointer_cast<UIView>(view.shared_from_this()));
    requestFrame();
}

void UIWindow::viewWillMove(UIView& view) {
    // Must run before the geometry changes: this damages the place the view leaves, and
    // `renderFrame` adds the place it arrives at from `moved_`.
    CGRect e = view.windowExtent();
    if (!e.isNull()) damage_.push_back(e);
    moved_.push_back(std::static_pointer_cast<UIView>(view.shared_from_this()));
    requestFrame();
}

void UIWindow::addDamage(const CGRect& r) {
    if (r.isNull() || r.isEmpty()) return;
    damage_.push_back(r);
    requestFrame();
}

namespace {
// Whole points, clipped to the window; overlapping rectangles merged.
std::vector<CGRect> mergeDamage(std::vector<CGRect> rects, const CGRect& window) {
    std::vector<CGRect> out;
    for (auto r : rects) {
        // Rounds outwards to whole points first, so partly covered points are repainted too; what
        // lies outside the window drops out.
        r = r.integral().intersection(window);
        if (r.isNull() || r.isEmpty()) continue;
        // `out` holds no two overlapping rectangles. Each union may reach others, so the search
        // restarts until nothing overlaps: with x ranges 0–10 and 20–30 in `out`, a new 5–25 grows
        // to 0–25, then to 0–30.
        bool merged = true;
        while (merged) {
            merged = false;
            for (auto it = out.begin(); it != out.end(); ++it)
                if (it->intersects(r)) {
                    r = r.unionWith(*it);
                    // Erasing invalidates the iterator, so the loop must be left here.
                    out.erase(it);
                    merged = true;
                    break;
                }
        }
        out.push_back(r);
    }
    if (out.size() > kMaxDirtyRects) {
        CGRect all = out.front();
        for (auto& r : out) all = all.unionWith(r);
        out = {all};
    }
    return out;
}
}  // namespace

void UIWindow::renderFrame() {
    UIKitAssertMainThread("a window frame");
    // Cleared before layout, so a change made while this frame runs can ask for another.
    frameScheduled_ = false;
    lastFrame_ = DispatchClock::now();
    // Holds the window through layout and drawing, even if a callback drops its last outside
    // owner.
    auto self = shared_from_this();
    keepPresentationsWithRoot();
    // Comes before the damage is gathered, so views that layout dirties or moves are painted in
    // this same frame.
    layoutIfNeeded();
    // A noted view may have left for another window since, and its coordinates would then mean
    // nothing here.
    auto mine = [this](const UIView& v) { return &v == this || v.window().get() == this; };
    for (auto& w : dirtyViews_)
        if (auto v = w.lock())
            if (auto r = v->dirtyRect(); r && mine(*v)) {
                if (!v->isHidden()) damage_.push_back(v->convertTo(*r, nullptr));
                // An empty dirty rectangle damages the view's full extent instead. This applies to
                // a hidden view as well, unlike the line above.
                if (r->isEmpty()) damage_.push_back(v->windowExtent());
            }
    for (auto& w : moved_)
        if (auto v = w.lock())
            if (mine(*v)) {
                CGRect e = v->windowExtent();
                if (!e.isNull()) damage_.push_back(e);
            }
    dirtyViews_.clear();
    moved_.clear();
    auto rects = mergeDamage(std::move(damage_), bounds());
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    damage_.clear();
    // Marked clean before painting, so a view invalidated during drawing stays dirty for the next
    // frame.
    forEachDescendant([](UIView& v) { v.markClean(); });
    lastPainted_ = rects;
    // With nothing to paint, the frame is neither counted nor presented, though `lastPainted_` is
    // now empty.
    if (rects.empty()) return;
    paintDamage(backend_->context(), rects);
    ++frames_;
    backend_->present(rects);
}

void UIWindow::paintDamage(CGContext& ctx, const std::vector<CGRect>& rects) {
    for (auto& r : rects) {
        // Without the save and restore, clips would intersect, and a second, separate rectangle
        // would paint nothing.
        ctx.saveGState();
        ctx.clip(r);
        // Old pixels go first, or translucent views would blend with their own earlier drawing.
        ctx.clear(r);
        drawHierarchy(ctx);
        ctx.restoreGState();
    }
}

bool UIWindow::screenshot(const std::string& path) {
    // Brings the pixels up to date first. `moved_` needs no test, since `viewWillMove` also
    // requests a frame.
    if (frameScheduled_ || !damage_.empty() || !dirtyViews_.empty()) renderFrame();
    return backend_->context().writePNG(path);
}

std::shared_ptr<CGImage> UIWindow::snapshot() {
    if (frameScheduled_ || !damage_.empty() || !dirtyViews_.empty()) renderFrame();
    return backend_->context().makeImage();
}

// ---- input

double UIWindow::stamp(double t) const { return t >= 0 ? t : DispatchClock::now(); }

UIWindow::TrackedRef UIWindow::find(int id) {
    for (auto& t : tracked_)
        if (t->id == id) return t;
    return nullptr;
}

void UIWindow::touchDown(int id, CGPoint at, double timestamp) {
    UIKitAssertMainThread("a touch");
    // An id still down is ended at the new point first, which keeps ids unique in `tracked_`.
    if (find(id)) touchUp(id, at, timestamp);
    auto self = shared_from_this();
    double time = stamp(timestamp);
    UIEvent probe(UIEventType::touches, time);
    auto view = hitTest(at, &probe);
    // A touch that hits nothing is not tracked, so `find` drops its later moves and its end.
    if (!view) return;
    if (!view->isMultipleTouchEnabled())
        for (auto& t : tracked_)
            if (t->view == view) return;
    auto tr = std::make_shared<Tracked>(Tracked{id, std::make_shared<UITouch>(), view, {}});
    // Time runs from the previous tap's end to this touch's start. A tap ending at 10.0 at (100,
    // 100), followed by a touch at 10.2 at (110, 100), is 0.2 seconds and 10 points away, so the
    // count becomes 2.
    bool again = time - lastTap_.time <= kTapInterval && std::hypot(at.x - lastTap_.at.x, at.y - lastTap_.at.y) <= kTapSlop;
    tr->touch->setTapCount(again ? lastTap_.count + 1 : 1);
    tr->touch->setView(view);
    tr->touch->setWindow(std::static_pointer_cast<UIWindow>(self));
    tr->touch->update({UITouchPhase::began, at, time});
    std::vector<std::weak_ptr<UIGestureRecognizer>> weak;
    // The recognizers are fixed here, from the hit view up to its topmost ancestor; one added or
    // enabled later does not join this touch.
    for (auto v = view; v; v = v->superview())
        for (auto& r : v->gestureRecognizers())
            if (r->isEnabled()) {
                tr->recognizers.push_back(r);
                weak.push_back(r);
            }
    tr->touch->setGestureRecognizers(std::move(weak));
    // Listed before delivery, so an action run by the beginning can cancel this touch with the
    // others.
    tracked_.push_back(tr);
    deliver(UITouchPhase::began, {tr}, time);
}

void UIWindow::touchMove(int id, CGPoint to, double timestamp) {
    auto t = find(id);
    if (!t) return;
    double time = stamp(timestamp);
    t->touch->update({UITouchPhase::moved, to, time});
    deliver(UITouchPhase::moved, {t}, time);
}

void UIWindow::touchUp(int id, CGPoint at, double timestamp) {
    auto t = find(id);
    if (!t) return;
    double time = stamp(timestamp);
    t->touch->update({UITouchPhase::ended, at, time});
    CGPoint start = t->touch->startLocation();
    // Compares only start and end, so a touch that wanders off and returns within 22 points still
    // counts as a tap. Any other end resets the count.
    if (std::hypot(at.x - start.x, at.y - start.y) <= kTapSlop)
        lastTap_ = {time, at, t->touch->tapCount()};
    else
        lastTap_ = {};
    // Out of the list before its end is delivered: a presentation its action makes cancels the others.
    std::erase(tracked_, t);
    t->over = true;
    deliver(UITouchPhase::ended, {t}, time);
}

void UIWindow::cancelAllTouches() {
    if (tracked_.empty()) return;
    double time = DispatchClock::now();
    // The list is emptied before anything is delivered, so a nested call from a handler finds no
    // touches and returns.
    auto all = std::move(tracked_);
    tracked_.clear();
    for (auto& t : all) {
        t->over = true;
        t->touch->update({UITouchPhase::cancelled, t->touch->windowLocation(), time});
    }
    deliver(UITouchPhase::cancelled, all, time);
    lastTap_ = {};
}

void UIWindow::cancelRecognized(UIEvent& event, const std::vector<TrackedRef>& changed) {
    std::vector<TrackedRef> candidates = changed;
    // Touches that did not change in this phase are checked too, because a recognizer may have
    // recognized with them as well.
    for (auto& t : tracked_)
        if (std::find(candidates.begin(), candidates.end(), t) == candidates.end()) candidates.push_back(t);
    std::vector<TrackedRef> cancel;
    for (auto& t : candidates) {
        if (t->viewCancelled) continue;
        for (auto& r : t->recognizers)
            if (r->recognizedTouches() && r->cancelsTouchesInView()) {
                cancel.push_back(t);
                break;
            }
    }
    // Grouped per view, in the order the touches began.
    for (std::size_t i = 0; i < cancel.size(); ++i) {
        if (cancel[i]->viewCancelled) continue;
        UITouchSet set;
        auto view = cancel[i]->view;
        for (auto& c : cancel)
            if (c->view == view && !c->viewCancelled) {
                // Flagged before the view is called, so a nested delivery does not cancel it
                // twice. A view that saw no beginning gets no cancellation.
                c->viewCancelled = true;
                if (c->viewSawBegin) set.insert(c->touch);
            }
        if (!set.empty()) view->touchesCancelled(set, &event);
    }
}

void UIWindow::deliver(UITouchPhase phase, const std::vector<TrackedRef>& changed, double time) {
    auto self = shared_from_this();
    UITouchSet all;
    // Ended and cancelled touches have already left `tracked_`, so the changed ones are added
    // separately.
    for (auto& t : tracked_) all.insert(t->touch);
    for (auto& t : changed) all.insert(t->touch);
    UIEvent event(UIEventType::touches, time);
    event.setTouches(all, time);
    // A touch an action has cancelled meanwhile gets no beginning or move after its cancellation.
    const bool ending = phase == UITouchPhase::ended || phase == UITouchPhase::cancelled;
    auto live = [ending](const Tracked& t) { return ending || !t.over; };
    const bool began = phase == UITouchPhase::began;

    // Each recognizer is listed once and gets all its changed touches in one call; `live` is
    // tested again each time because an earlier recognizer's action may have ended a touch.
    std::vector<std::shared_ptr<UIGestureRecognizer>> recognizers;
    for (auto& t : changed)
        for (auto& r : t->recognizers)
            if (std::find(recognizers.begin(), recognizers.end(), r) == recognizers.end()) recognizers.push_back(r);
    for (auto& r : recognizers) {
        UITouchSet mine;
        for (auto& t : changed)
            if (live(*t) && std::find(t->recognizers.begin(), t->recognizers.end(), r) != t->recognizers.end())
                mine.insert(t->touch);
        if (!mine.empty()) r->deliver(phase, mine, &event);
    }
    // A touch a recognizer has taken is cancelled in its view before the view sees this phase.
    cancelRecognized(event, changed);

    std::vector<TrackedRef> toViews;
    for (auto& t : changed)
        if (!t->viewCancelled && live(*t) && (began || t->viewSawBegin)) {
            // Later phases reach the view only if it was given the beginning.
            if (began) t->viewSawBegin = true;
            toViews.push_back(t);
        }
    for (std::size_t i = 0; i < toViews.size(); ++i) {
        auto view = toViews[i]->view;
        bool seen = false;
        for (std::size_t j = 0; j < i; ++j) seen |= toViews[j]->view == view;
        if (seen) continue;
        UITouchSet set;
        // Rebuilt just before the call, since a handler of a view served earlier may have
        // cancelled some of these touches.
        for (auto& t : toViews)
            if (t->view == view && !t->viewCancelled && live(*t)) set.insert(t->touch);
        if (set.empty()) continue;
        switch (phase) {
            case UITouchPhase::began: view->touchesBegan(set, &event); break;
            case UITouchPhase::moved: view->touchesMoved(set, &event); break;
            case UITouchPhase::ended: view->touchesEnded(set, &event); break;
            default:
                for (auto& t : toViews)
                    if (t->view == view) t->viewCancelled = true;
                view->touchesCancelled(set, &event);
                break;
        }
    }
}

void UIWindow::scrollWheel(CGPoint at, CGFloat dx, CGFloat dy) {
    UIEvent probe(UIEventType::scroll, DispatchClock::now());
    auto view = hitTest(at, &probe);
    if (view) view->scrollWheel(dx, dy);
}

void UIWindow::typeText(const std::string& text) {
    // Without a first responder the text is dropped.
    if (auto r = UIResponder::currentFirstResponder()) r->insertText(text);
}

void UIWindow::typeBackspace() { pressKey(UIKey::backspace); }

bool UIWindow::pressKey(UIKey key, UIKeyModifiers modifiers) {
    // Reached again up the responder chain: no responder took the key.
    if (dispatchingKey_) return false;
    auto r = UIResponder::currentFirstResponder();
    if (!r) return false;
    dispatchingKey_ = true;
    // Resets the flag on every way out, including an exception; left set, it would make all later
    // keys be refused.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{dispatchingKey_};
    return r->pressKey(key, modifiers);
}
