#pragma once
// The trigger of the struck generators: `trigger()` may come from any thread and stays pending
// until a render consumes it. Nothing is lost or repeated between the threads.
#include <atomic>

#include "platform/audiotoolbox/TakePending.hpp"

class BRStruckGenerator {
public:
    void strike() { pending_.store(true, std::memory_order_release); }
    bool pending() const { return pending_.load(std::memory_order_acquire); }
    // True once for each strike: the render that takes it.
    bool take() { return takePending(pending_, false); }

private:
    std::atomic<bool> pending_{false};
};
