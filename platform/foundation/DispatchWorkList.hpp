#pragma once
// The blocks waiting on one queue: a FIFO of ready blocks and blocks held until a deadline on the
// dispatch clock. Unlocked; its owner guards it with its own mutex.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

struct DispatchWorkToken {
    double deadline = 0;
    std::uint64_t id = 0;
};

class DispatchWorkList {
public:
    using Block = std::function<void()>;

    void push(Block block) { ready_.push_back(std::move(block)); }
    DispatchWorkToken schedule(double deadline, Block block);
    // Removes a scheduled block and hands it back, so the caller can release it outside its lock.
    Block cancel(const DispatchWorkToken& token);

    // Moves the blocks due by `now` behind the ready ones, earliest deadline first (ties in order
    // of scheduling), as if each had been queued when its deadline passed.
    void promoteDue(double now);
    bool popReady(Block& out);
    bool hasReady() const { return !ready_.empty(); }
    std::optional<double> nextDeadline() const;

    // Sleeps until the next deadline (or `limit`, if sooner) or a notification; may wake early,
    // so callers re-check. Under a test clock only a notification wakes it.
    void wait(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
              std::optional<double> limit = std::nullopt) const;

private:
    std::deque<Block> ready_;
    std::map<std::pair<double, std::uint64_t>, Block> timed_;
    std::uint64_t nextId_ = 1;
};
