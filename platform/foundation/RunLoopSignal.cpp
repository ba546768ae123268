/*
 * Registers a signal with the main run loop and turns its counter into handler calls when drained.
 */
#include "platform/foundation/RunLoopSignal.hpp"

#include "platform/foundation/RunLoop.hpp"

std::shared_ptr<RunLoopSignal> RunLoopSignal::create(std::function<void()> handler) {
    auto signal = std::make_shared<RunLoopSignal>(std::move(handler));
    RunLoop::main().addSignal(signal);
    return signal;
}

std::size_t RunLoopSignal::drain() {
    // Read and zeroed in one step, so signals sent while handlers run are kept for the next drain.
    const std::uint32_t n = pending_.exchange(0, std::memory_order_relaxed);
    for (std::uint32_t i = 0; i < n; ++i)
        if (handler_) handler_();
    return n;
}
