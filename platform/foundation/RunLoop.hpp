#pragma once
// The main run loop: what the main queue and timers run on. A program calls `run()` until
// `stop()`; a test pumps it with `runUntilIdle()` or `runFor(seconds)`. The main thread is the one
// that first touched `RunLoop::main()`, or the last to call `run()`.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/foundation/DispatchClock.hpp"
#include "platform/foundation/DispatchWorkList.hpp"

class RunLoopSignal;

class RunLoop : private DispatchClockWaiter {
public:
    using Block = std::function<void()>;

    static RunLoop& main();

    void run();
    // Runs like `run()`, but when idle it calls `wait(seconds)` (negative: no deadline) outside its
    // lock instead of sleeping itself, so a window loop can wait on its own event queue. The waker
    // (see `setWaker`) must end such a wait.
    void run(const std::function<void(double timeout)>& wait);
    // Thread-safe; ends `run()` once the block running now returns.
    void stop();
    // Runs every ready block, the ones they queue, and those due by the time it started; returns
    // how many ran.
    std::size_t runUntilIdle();
    // Runs the loop for that long. Under a test clock it moves the clock from deadline to deadline,
    // so every timer fire and delayed block in the span runs at its own time.
    void runFor(double seconds);

    bool isMainThread() const { return mainThread_.load() == std::this_thread::get_id(); }
    // A loop pumped from a host's own thread (a plug-in's view inside a host) makes it the main one.
    void makeCurrentThreadMain() { mainThread_ = std::this_thread::get_id(); }

    // Thread-safe; blocks run in the order queued.
    void perform(Block block);
    DispatchWorkToken schedule(double deadline, Block block);
    void cancel(const DispatchWorkToken& token);

    // For a loop that waits on something else as well (a window's event queue): whether a block is
    // ready, and when the earliest delayed one falls due on the dispatch clock.
    bool hasReadyWork() const;
    std::optional<double> nextDeadline() const;
    // Called, on the queuing thread, whenever a block is queued or scheduled or the clock moves,
    // so such a loop can stop waiting. Thread-safe; an empty function removes it.
    void setWaker(std::function<void()> waker);
    // Lock-free signals from other threads (see RunLoopSignal), drained on every pass.
    void addSignal(std::weak_ptr<RunLoopSignal> signal);

private:
    RunLoop();
    ~RunLoop() override;
    void clockChanged() override;
    bool idleLocked(double now) const;

    std::atomic<std::thread::id> mainThread_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    DispatchWorkList work_;
    bool stopRequested_ = false;
    std::shared_ptr<const std::function<void()>> waker_;  // read under mutex_, called outside it
    void wake();
    std::size_t drainSignals();
    // How long an idle loop may sleep while signals exist: they never notify.
    std::optional<double> signalDeadlineLocked(double now) const;
    std::vector<std::weak_ptr<RunLoopSignal>> signals_;  // under mutex_
};
