/*
 * Animates views by moving only their layers, while the views hold their final values from the
 * start. The animate call runs the caller's block with capturing on; the views' setters report
 * through willChange, which saves what each layer shows. The saved and final values then become
 * tracks, and one repeating timer advances them until finish sets the end state and calls the
 * completion. The capture list, its counter and the running animations are shared by all views, so
 * this belongs on the main thread.
 */
#include "platform/uikit/UIViewAnimator.hpp"

#include <algorithm>
#include <cmath>

#include "platform/foundation/DispatchClock.hpp"
#include "platform/foundation/DispatchQueue.hpp"
#include "platform/foundation/NSTimer.hpp"
#include "platform/uikit/UIView.hpp"
#include "platform/uikit/UIWindow.hpp"

UIViewAnimator& UIViewAnimator::shared() {
    // Never deleted, so it stays usable while other static objects are destroyed at exit.
    static UIViewAnimator* animator = new UIViewAnimator;
    return *animator;
}

// Reads the layer, not the view, so an animation that interrupts another starts from what is on
// screen.
UIViewAnimator::Values UIViewAnimator::presentation(const UIView& v) {
    auto& l = *v.layer();
    return {l.position(), l.bounds(), l.opacity(), l.affineTransform()};
}

UIViewAnimator::Values UIViewAnimator::model(const UIView& v) {
    return {v.center(), v.bounds(), v.alpha(), v.transform()};
}

bool UIViewAnimator::isAnimating(const UIView& view) const {
    for (auto& a : animations_)
        for (auto& t : a->tracks)
            if (t.key == &view) return true;
    return false;
}

void UIViewAnimator::willChange(UIView& view) {
    if (capturing_ == 0) return;
    // Only the first report in a block counts; by the second, the layer already holds a changed
    // value.
    for (auto& [w, values] : captured_)
        if (w.lock().get() == &view) return;
    captured_.emplace_back(std::static_pointer_cast<UIView>(view.shared_from_this()), presentation(view));
}

void UIViewAnimator::didChange(UIView& view) {
    if (capturing_ > 0) return;
    // A change made without animation takes the property from a running animation.
    for (std::size_t i = animations_.size(); i-- > 0;) {
        auto& tracks = animations_[i]->tracks;
        std::erase_if(tracks, [&](const Track& t) { return t.key == &view; });
        if (tracks.empty()) finish(i, false);
    }
}

void UIViewAnimator::animate(double duration, double delay, UIViewAnimationOptions options,
                             std::function<void()> animations, std::function<void(bool)> completion) {
    UIKitAssertMainThread("UIView.animate");
    // Without animation the delay is ignored too, and the completion still comes later through the
    // main queue, never inside this call.
    if (!enabled_ || duration <= 0) {
        if (animations) animations();
        if (completion) DispatchQueue::main().async([completion] { completion(true); });
        return;
    }
    // Setting the outer list aside lets animate be called inside another block: each call builds
    // tracks from its own captures.
    auto saved = std::move(captured_);
    captured_.clear();
    ++capturing_;
    if (animations) animations();
    --capturing_;
    auto captured = std::move(captured_);
    captured_ = std::move(saved);

    auto a = std::make_shared<Animation>();
    // A negative delay counts as none.
    a->start = DispatchClock::now() + std::max(delay, 0.0);
    a->duration = duration;
    // The curve sits in bits 16 to 19 of the options: curveLinear is 3 << 16 and gives 3.
    a->curve = (unsigned(options) >> 16) & 0xF;
    a->completion = std::move(completion);
    for (auto& [w, from] : captured) {
        auto view = w.lock();
        if (!view) continue;
        Values to = model(*view);
        Track t{w, view.get(), from, to, from.position != to.position, from.bounds != to.bounds,
                from.opacity != to.opacity, from.transform != to.transform};
        if (!(t.position || t.bounds || t.opacity || t.transform)) continue;
        // The newest animation of a property takes it over.
        for (std::size_t i = animations_.size(); i-- > 0;) {
            auto& tracks = animations_[i]->tracks;
            for (auto& old : tracks)
                if (old.key == t.key) {
                    // If the old track moves and fades a view and the new one only moves it, the
                    // old one goes on fading.
                    old.position &= !t.position;
                    old.bounds &= !t.bounds;
                    old.opacity &= !t.opacity;
                    old.transform &= !t.transform;
                }
            std::erase_if(tracks, [](const Track& o) { return !(o.position || o.bounds || o.opacity || o.transform); });
            if (tracks.empty()) finish(i, false);
        }
        // The setters have already put the end values into the layer; without this the view would
        // show them until the first step, and throughout any delay.
        apply(t, 0);
        a->tracks.push_back(std::move(t));
    }
    // With nothing to animate, success is reported without waiting for the duration.
    if (a->tracks.empty()) {
        if (a->completion) DispatchQueue::main().async([c = a->completion] { c(true); });
        return;
    }
    animations_.push_back(a);
    ensureTimer();
}

namespace {
// Every curve maps 0 to 0 and 1 to 1. At p = 0.5, ease in gives 0.25, ease out 0.75 and the other
// two 0.5.
double ease(unsigned curve, double p) {
    switch (curve) {
        case 1: return p * p;                       // ease in
        case 2: return 1 - (1 - p) * (1 - p);       // ease out
        case 3: return p;                           // linear
        default: return p * p * (3 - 2 * p);        // ease in and out
    }
}
template <class T>
T lerp(T a, T b, double p) {
    return a + (b - a) * p;
}
}  // namespace

void UIViewAnimator::apply(Track& t, double p) {
    auto view = t.view.lock();
    if (!view) return;
    auto& l = *view->layer();
    const Values& a = t.from;
    const Values& b = t.to;
    if (t.position) l.setPosition({lerp(a.position.x, b.position.x, p), lerp(a.position.y, b.position.y, p)});
    if (t.bounds)
        l.setBounds({lerp(a.bounds.origin.x, b.bounds.origin.x, p), lerp(a.bounds.origin.y, b.bounds.origin.y, p),
                     lerp(a.bounds.size.width, b.bounds.size.width, p),
                     lerp(a.bounds.size.height, b.bounds.size.height, p)});
    if (t.opacity) l.setOpacity(float(lerp(a.opacity, b.opacity, p)));
    // Matrix entries are blended one by one, so half way from scale 1 to scale 3 is scale 2.
    if (t.transform)
        l.setAffineTransform({lerp(a.transform.a, b.transform.a, p), lerp(a.transform.b, b.transform.b, p),
                              lerp(a.transform.c, b.transform.c, p), lerp(a.transform.d, b.transform.d, p),
                              lerp(a.transform.tx, b.transform.tx, p), lerp(a.transform.ty, b.transform.ty, p)});
    if (auto w = view->window()) w->addDamage(w->bounds());
}

void UIViewAnimator::finish(std::size_t index, bool finished) {
    auto a = animations_[index];
    // Taken off the list before the completion runs, so a completion that starts an animation
    // finds the list up to date; the local pointer keeps this one alive.
    animations_.erase(animations_.begin() + std::ptrdiff_t(index));
    for (auto& t : a->tracks) apply(t, 1);
    if (a->completion) a->completion(finished);
}

void UIViewAnimator::ensureTimer() {
    if (timer_ && timer_->isValid()) return;
    timer_ = NSTimer::scheduledTimer(kStep, true, [this](NSTimer&) { step(); });
}

void UIViewAnimator::step() {
    double now = DispatchClock::now();
    for (std::size_t i = 0; i < animations_.size();) {
        auto a = animations_[i];
        // Started at 10 with a duration of 2, an animation at 10.5 has p = 0.25. During the delay
        // p is negative and the layer is left alone.
        double p = a->duration > 0 ? (now - a->start) / a->duration : 1;
        if (p >= 1) {
            // The next animation moves into slot i, so i is not advanced.
            finish(i, true);
            continue;
        }
        if (p > 0)
            for (auto& t : a->tracks) apply(t, ease(a->curve, p));
        ++i;
    }
    // Checked after the completions, so an animation started by one of them keeps the timer
    // running.
    if (animations_.empty() && timer_) {
        timer_->invalidate();
        timer_.reset();
    }
}
