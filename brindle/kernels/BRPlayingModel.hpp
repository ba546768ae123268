#pragma once
// How the table and disk players move their play head: a start and an end point in frames (or
// temporary points for one pass), a signed rate that picks the direction, and a loop region
// entered once the end has been passed, with a wrap test that also plays a region given end
// before start downwards. The players differ only in where they read and how they form the next
// position; this keeps the rules in one place.
//
// Threads: the point and flag setters run on the caller's thread as single atomic stores; the
// pass state (`passedEnd`, the loop phase) belongs to the render thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class BRPlayingModel {
public:
    // A closure the render thread calls. Replaced ones are kept until the owner goes, since a
    // render may be calling one while it is replaced.
    class Callback {
    public:
        ~Callback() { delete current_.load(); }
        void set(std::function<void()> f);
        void operator()() const {
            if (const auto* f = current_.load(std::memory_order_acquire)) (*f)();
        }

    private:
        std::atomic<const std::function<void()>*> current_{nullptr};
        std::vector<std::unique_ptr<const std::function<void()>>> retired_;
    };

    void setStartPoint(float frames) { startPoint_.store(frames, relaxed); }
    void setEndPoint(float frames) { endPoint_.store(frames, relaxed); }
    void setLoopStartPoint(float frames) { loopStartPoint_.store(frames, relaxed); }
    void setLoopEndPoint(float frames) { loopEndPoint_.store(frames, relaxed); }
    void setTempStartPoint(float frames);
    void setTempEndPoint(float frames);
    void setLoop(bool loop) { loop_.store(loop, relaxed); }
    bool loop() const { return loop_.load(relaxed); }
    float loopStartPoint() const { return loopStartPoint_.load(relaxed); }
    float loopEndPoint() const { return loopEndPoint_.load(relaxed); }

    bool started() const { return started_.load(); }
    void setStarted() { started_.store(true); }
    // A new pass from the start point for rate r.
    void beginPass(double r);
    // Stops and drops the temporary points.
    void endPass();

    double playhead() const { return playhead_.load(relaxed); }
    void setPlayhead(double frames) { playhead_.store(frames, relaxed); }

    float currentStartPoint(double r) const;
    float currentEndPoint(double r) const;
    bool passed(double x, double r) const;
    float loopStartForDirection(double r) const;
    // +1 or −1: the direction the play head moves in at rate r.
    double stepSign(double r) const;

    // One frame of a pass on the render thread, given the position the frame heads for: notes a
    // passed end, enters the loop and wraps (moving the play head to the loop start, then calling
    // `loopCallback`), or ends the pass when not looping (then calls `completion` and answers
    // false).
    bool advance(double next, double r, const Callback& loopCallback, const Callback& completion);

    // Progress through the current span, 0 at its start and 1 at its end, in either direction;
    // 0 for an empty span.
    double position(double r) const;

    // 0…limit; NaN is 0.
    static float limitedVolume(float volume, float limit);

    // A value the render thread takes over at its next frame.
    struct Handoff {
        std::atomic<float> value{0.0f};
        std::atomic<std::uint32_t> serial{0};
        std::uint32_t seen = 0;
        void post(float v) {
            value.store(v, relaxed);
            serial.fetch_add(1, std::memory_order_release);
        }
        // Posted while the unit renders, else straight into the ramper.
        template <class Ramper>
        void send(float v, bool rendering, Ramper& ramper) {
            if (rendering)
                post(v);
            else
                ramper.setImmediate(v);
        }
        // On the render thread: true and the value when one was posted since the last take.
        bool take(float& v) {
            const std::uint32_t s = serial.load(std::memory_order_acquire);
            if (s == seen) return false;
            seen = s;
            v = value.load(relaxed);
            return true;
        }
    };

private:
    static constexpr auto relaxed = std::memory_order_relaxed;
    bool wraps(double next, double r) const;

    std::atomic<float> startPoint_{0}, endPoint_{1};
    std::atomic<float> tempStartPoint_{0}, tempEndPoint_{1};
    std::atomic<bool> useTempStartPoint_{false}, useTempEndPoint_{false};
    std::atomic<float> loopStartPoint_{0}, loopEndPoint_{1};
    std::atomic<bool> loop_{false};
    std::atomic<bool> started_{false};
    bool passedEnd_ = false;
    bool inLoopPhase_ = false;
    std::atomic<double> playhead_{0};
};
