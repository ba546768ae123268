#pragma once
// The plot package's view: draws float samples as a waveform (buffer type) or a scrolling history
// of per-update levels (rolling type), with a background, a line colour (default pure red), gain,
// fill, mirror and a centred vertical axis, at most 8192 points.
// `updateBuffer` may be called from the engine's tap thread: it copies the samples, scaled by the
// gain, into one slot of a preallocated triple buffer and raises a flag; nothing is allocated or
// locked there. While the view is in a window a timer at the display refresh looks at the flag
// and marks the view for drawing, so a plot redraws at most once per refresh and never off screen.
// Decided here: a level is the RMS of one update; the history holds 512 levels; the line is
// stroked 1 point wide; fill closes the curve to the axis.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/uikit/UIColor.hpp"
#include "platform/uikit/UIView.hpp"

class NSTimer;

enum class AudioPlotType : int { buffer = 0, rolling = 1 };

class AudioPlotView : public UIView {
public:
    static constexpr std::uint32_t kMaxPoints = 8192;
    static constexpr std::uint32_t kHistoryLength = 512;

    explicit AudioPlotView(CGRect frame = {});
    explicit AudioPlotView(const NSCoder& coder);
    ~AudioPlotView() override;

    AudioPlotType plotType() const { return plotType_; }
    void setPlotType(AudioPlotType t);
    UIColor color() const { return color_; }
    void setColor(const UIColor& c) { color_ = c, setNeedsDisplay(); }
    float gain() const { return gain_.load(std::memory_order_relaxed); }
    void setGain(float g) { gain_.store(g, std::memory_order_relaxed); }
    bool shouldFill() const { return fill_; }
    void setShouldFill(bool f) { fill_ = f, setNeedsDisplay(); }
    bool shouldMirror() const { return mirror_; }
    void setShouldMirror(bool m) { mirror_ = m, setNeedsDisplay(); }
    bool shouldCenterYAxis() const { return centre_; }
    void setShouldCenterYAxis(bool c) { centre_ = c, setNeedsDisplay(); }

    // Any thread: copies min(count, 8192) samples times the gain. Allocation-free.
    void updateBuffer(const float* samples, std::uint32_t count);
    void clear();

    // Main thread: what the next drawing shows (takes the newest update first).
    const std::vector<float>& points();
    // How many updates have arrived (any thread).
    std::uint64_t updateCount() const { return updates_.load(std::memory_order_acquire); }

    void draw(const CGRect& rect) override;
    void didMoveToWindow() override;
    // One look at the update flag; the refresh timer runs it.
    void refresh();

private:
    struct Slot {
        std::array<float, kMaxPoints> samples{};
        std::uint32_t count = 0;
    };
    void setDefaults();
    void takeNewest();
    void stopTimer();

    AudioPlotType plotType_ = AudioPlotType::buffer;
    UIColor color_ = UIColor::hsb(0, 1, 1, 1);
    std::atomic<float> gain_{1.0f};
    bool fill_ = false, mirror_ = false, centre_ = true;

    // Triple buffer: the writer owns `back_`, the reader `front_`; `ready_` is exchanged with a
    // fresh bit.
    static constexpr unsigned kFresh = 4;
    std::unique_ptr<std::array<Slot, 3>> slots_;
    unsigned back_ = 0, front_ = 1;
    std::atomic<unsigned> ready_{2};
    std::atomic<std::uint64_t> updates_{0};
    std::atomic<bool> dirty_{false};

    // Per-update levels for the rolling type: written by the updater, read by the main thread.
    std::unique_ptr<std::array<std::atomic<float>, kHistoryLength>> levels_;
    std::atomic<std::uint64_t> levelsWritten_{0};
    std::uint64_t levelsRead_ = 0;
    std::vector<float> history_;  // oldest first

    std::vector<float> points_;
    std::shared_ptr<NSTimer> timer_;
};
