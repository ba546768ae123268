/*
 * Turns float samples into a stroked or filled curve, passing them from an updating thread to the
 * main thread without locks. The updater fills a slot it owns, swaps it into a shared index,
 * appends one level to a ring and raises a flag. A repeating timer, alive while the view sits in a
 * window, turns that flag into a redraw. Drawing then takes the newest slot and the unread levels
 * into vectors that belong to the main thread.
 */
#include "platform/uikit/AudioPlotView.hpp"

#include <algorithm>
#include <cmath>

#include "platform/coregraphics/UIGraphics.hpp"
#include "platform/foundation/NSTimer.hpp"
#include "platform/uikit/UIWindow.hpp"

AudioPlotView::AudioPlotView(CGRect frame) : UIView(frame) { setDefaults(); }
AudioPlotView::AudioPlotView(const NSCoder& coder) : UIView(coder) { setDefaults(); }

// Both constructors end here, so a decoded view starts with the same buffers. Reserving kMaxPoints
// lets later copies of a full slot reuse the storage of points_.
void AudioPlotView::setDefaults() {
    slots_ = std::make_unique<std::array<Slot, 3>>();
    levels_ = std::make_unique<std::array<std::atomic<float>, kHistoryLength>>();
    for (auto& l : *levels_) l.store(0, std::memory_order_relaxed);
    history_.assign(kHistoryLength, 0.0f);
    points_.reserve(kMaxPoints);
    setBackgroundColor(std::nullopt);
}

AudioPlotView::~AudioPlotView() { stopTimer(); }

void AudioPlotView::setPlotType(AudioPlotType t) {
    plotType_ = t;
    setNeedsDisplay();
}

// Null samples leave the plot as it was, while a count of 0 publishes an empty slot. Calls must
// not overlap, since back_ is a plain member owned by one writer.
void AudioPlotView::updateBuffer(const float* samples, std::uint32_t count) {
    if (!samples) return;
    const std::uint32_t n = std::min(count, kMaxPoints);
    const float g = gain_.load(std::memory_order_relaxed);
    Slot& slot = (*slots_)[back_];
    double sum = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        const float v = samples[i] * g;
        slot.samples[i] = v;
        sum += double(v) * v;
    }
    slot.count = n;
    // The swap publishes the filled slot and takes back whichever one was waiting, read or not.
    // From the start, back_ 0 and ready_ 2: ready_ becomes 0|4 = 4 and back_ becomes 2. The slot
    // in front_ is never handed out here, so the reader's copy is not disturbed.
    back_ = ready_.exchange(back_ | kFresh, std::memory_order_acq_rel) & ~kFresh;
    const std::uint64_t w = levelsWritten_.load(std::memory_order_relaxed);
    (*levels_)[w % kHistoryLength].store(n ? float(std::sqrt(sum / n)) : 0.0f, std::memory_order_relaxed);
    // Stored after the level itself and with release, so a reader that sees the new count also
    // sees that level. At gain 1, samples 0.6 and -0.8 give sqrt(1.0 / 2), about 0.707.
    levelsWritten_.store(w + 1, std::memory_order_release);
    updates_.fetch_add(1, std::memory_order_acq_rel);
    dirty_.store(true, std::memory_order_release);
}

// Empties the main thread's copies and leaves the shared slots and ring alone. The history is
// zeroed, not shortened, because takeNewest() needs its fixed length.
void AudioPlotView::clear() {
    points_.clear();
    std::fill(history_.begin(), history_.end(), 0.0f);
    setNeedsDisplay();
}

void AudioPlotView::takeNewest() {
    // Without the fresh bit the waiting slot is an old one, and swapping would bring back earlier
    // samples. With ready_ 4 and front_ 1, the swap leaves ready_ 1 and front_ 0.
    if (ready_.load(std::memory_order_acquire) & kFresh) {
        front_ = ready_.exchange(front_, std::memory_order_acq_rel) & ~kFresh;
        const Slot& s = (*slots_)[front_];
        points_.assign(s.samples.begin(), s.samples.begin() + s.count);
    }
    const std::uint64_t written = levelsWritten_.load(std::memory_order_acquire);
    // The ring keeps the last 512 levels, so older unread ones are skipped: with 600 written and
    // none read, reading resumes at 88.
    if (written - levelsRead_ > kHistoryLength) levelsRead_ = written - kHistoryLength;
    for (; levelsRead_ < written; ++levelsRead_) {
        std::rotate(history_.begin(), history_.begin() + 1, history_.end());
        history_.back() = (*levels_)[levelsRead_ % kHistoryLength].load(std::memory_order_relaxed);
    }
}

// The returned reference is to a member, and its contents change with the next call or with
// clear().
const std::vector<float>& AudioPlotView::points() {
    takeNewest();
    return plotType_ == AudioPlotType::rolling ? history_ : points_;
}

void AudioPlotView::refresh() {
    // Reads and lowers the flag in one step, so an update arriving just afterwards raises it again
    // and is noticed on the next tick.
    if (dirty_.exchange(false, std::memory_order_acq_rel)) setNeedsDisplay();
}

void AudioPlotView::didMoveToWindow() {
    UIView::didMoveToWindow();
    auto w = window();
    if (!w) return stopTimer();
    // Moving from one window to another keeps the running timer, so there are never two.
    if (timer_ && timer_->isValid()) return;
    // The timer holds the view weakly and so does not keep it alive; a tick that finds it gone
    // ends the timer.
    std::weak_ptr<AudioPlotView> weak = std::static_pointer_cast<AudioPlotView>(shared_from_this());
    timer_ = NSTimer::scheduledTimer(w->backend().refreshInterval(), true, [weak](NSTimer& t) {
        if (auto self = weak.lock())
            self->refresh();
        else
            t.invalidate();
    });
}

void AudioPlotView::stopTimer() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

void AudioPlotView::draw(const CGRect& rect) {
    UIView::draw(rect);
    CGContext* ctx = UIGraphicsGetCurrentContext();
    if (!ctx) return;
    const auto& p = points();
    if (p.empty()) return;
    const CGRect b = bounds();
    const double W = b.width(), H = b.height();
    // Centred or mirrored curves swing around the middle with half the height as full scale;
    // otherwise they rise from the bottom edge. At height 100 a sample of 0.5 lands at y 25 in the
    // first case and 50 in the second.
    const double axis = centre_ || mirror_ ? H / 2 : H;
    const double scale = centre_ || mirror_ ? H / 2 : H;
    const std::size_t n = p.size();
    // Points span the full width: 5 points over 100 give steps of 25. A single point gets step 0,
    // which avoids dividing by zero.
    const double dx = n > 1 ? W / double(n - 1) : 0;
    auto trace = [&](double sign) {
        CGPath path;
        if (fill_) path.move({0, axis});
        for (std::size_t i = 0; i < n; ++i) {
            CGPoint pt{double(i) * dx, axis - sign * double(p[i]) * scale};
            if (i == 0 && !fill_)
                path.move(pt);
            else
                path.addLine(pt);
        }
        if (fill_) {
            path.addLine({double(n - 1) * dx, axis});
            path.closeSubpath();
        }
        return path;
    };
    ctx->setFillColor(color_.cgColor());
    ctx->setStrokeColor(color_.cgColor());
    ctx->setLineWidth(1);
    // Sign -1 draws the same samples reflected below the axis.
    for (double sign : mirror_ ? std::vector<double>{1, -1} : std::vector<double>{1}) {
        ctx->beginPath();
        ctx->addPath(trace(sign));
        if (fill_)
            ctx->fillPath();
        else
            ctx->strokePath();
    }
}
