#pragma once
// Serial dispatch queues. `main()` runs its blocks on the main run loop; a labelled queue runs its
// own on one worker thread, in order. Delays are measured on `DispatchClock`.
//
// A queue being destroyed finishes the blocks already queued with `async`/`sync` and drops delayed
// ones not yet due. `sync` onto the queue the caller is already running on runs the block in place
// instead of deadlocking.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

class DispatchQueue {
public:
    using Block = std::function<void()>;

    explicit DispatchQueue(std::string label);
    ~DispatchQueue();
    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

    static DispatchQueue& main();
    static bool isMainThread();

    const std::string& label() const { return label_; }

    void async(Block block);
    // Runs the block `seconds` from now (at once when not positive).
    void asyncAfter(double seconds, Block block);
    // Waits for the block; an exception it throws reaches the caller.
    void sync(const Block& block);

    template <class F>
        requires(!std::is_void_v<std::invoke_result_t<F&>>)
    std::invoke_result_t<F&> sync(F&& f) {
        std::optional<std::invoke_result_t<F&>> result;
        sync(Block([&] { result.emplace(f()); }));
        return std::move(*result);
    }

private:
    struct Worker;
    DispatchQueue();  // the main queue

    std::string label_;
    std::shared_ptr<Worker> worker_;  // null for the main queue
};
