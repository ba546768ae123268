#pragma once
// Runs `UIView::animate`: records the model changes made inside an animation block and shows
// them on the views' layers over the duration, stepped by a 60 Hz timer on the main run loop.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/coregraphics/CGAffineTransform.hpp"

class UIView;
class NSTimer;
enum class UIViewAnimationOptions : unsigned;

class UIViewAnimator {
public:
    static UIViewAnimator& shared();
    static constexpr double kStep = 1.0 / 60;

    void animate(double duration, double delay, UIViewAnimationOptions options, std::function<void()> animations,
                 std::function<void(bool)> completion);
    bool enabled() const { return enabled_; }
    void setEnabled(bool e) { enabled_ = e; }
    bool isAnimating(const UIView& view) const;
    std::size_t runningCount() const { return animations_.size(); }

    // Called by the view around each change of an animatable value.
    void willChange(UIView& view);
    void didChange(UIView& view);

private:
    struct Values {
        CGPoint position;
        CGRect bounds;
        CGFloat opacity = 1;
        CGAffineTransform transform;
    };
    struct Track {
        std::weak_ptr<UIView> view;
        const UIView* key;
        Values from, to;
        bool position, bounds, opacity, transform;
    };
    struct Animation {
        double start, duration;
        unsigned curve;
        std::vector<Track> tracks;
        std::function<void(bool)> completion;
    };
    static Values presentation(const UIView& view);
    static Values model(const UIView& view);
    void step();
    void apply(Track& t, double progress);
    void finish(std::size_t index, bool finished);
    void ensureTimer();

    bool enabled_ = true;
    int capturing_ = 0;
    std::vector<std::pair<std::weak_ptr<UIView>, Values>> captured_;
    std::vector<std::shared_ptr<Animation>> animations_;
    std::shared_ptr<NSTimer> timer_;
};
