#pragma once
// A lock-free way for any thread, the render thread among them, to have a handler run on the main
// run loop: `signal()` only adds to a counter, and the loop runs the handler once per signal each
// time it passes (a waiting `run()` looks every 5 ms while signals exist). Nothing in `signal()`
// allocates, locks or waits. The loop holds signals weakly: one that is gone is simply dropped.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

class RunLoopSignal {
public:
    // Made and registered with the main run loop; the handler runs there.
    static std::shared_ptr<RunLoopSignal> create(std::function<void()> handler);

    void signal() noexcept { pending_.fetch_add(1, std::memory_order_relaxed); }
    // Main thread: runs the handler once per signal counted so far; returns how many ran.
    std::size_t drain();

    explicit RunLoopSignal(std::function<void()> handler) : handler_(std::move(handler)) {}

private:
    std::atomic<std::uint32_t> pending_{0};
    std::function<void()> handler_;
};
