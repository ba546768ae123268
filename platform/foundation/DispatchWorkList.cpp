/*
 * Holds ready blocks in a FIFO and delayed ones in a map ordered by deadline and then id, and
 * works out how long the owner may sleep. With its mutex held, the owner calls `promoteDue`, then
 * `popReady`, and `wait` when nothing is ready.
 */
#include "platform/foundation/DispatchWorkList.hpp"

#include <algorithm>
#include <chrono>

#include "platform/foundation/DispatchClock.hpp"

DispatchWorkToken DispatchWorkList::schedule(double deadline, Block block) {
    DispatchWorkToken token{deadline, nextId_++};
    timed_.emplace(std::make_pair(token.deadline, token.id), std::move(block));
    return token;
}

// Gives back an empty block once the scheduled one has been promoted or cancelled; a promoted
// block can no longer be stopped here.
DispatchWorkList::Block DispatchWorkList::cancel(const DispatchWorkToken& token) {
    auto it = timed_.find({token.deadline, token.id});
    if (it == timed_.end()) return {};
    Block block = std::move(it->second);
    timed_.erase(it);
    return block;
}

void DispatchWorkList::promoteDue(double now) {
    while (!timed_.empty() && timed_.begin()->first.first <= now) {
        ready_.push_back(std::move(timed_.begin()->second));
        timed_.erase(timed_.begin());
    }
}

bool DispatchWorkList::popReady(Block& out) {
    if (ready_.empty()) return false;
    out = std::move(ready_.front());
    ready_.pop_front();
    return true;
}

std::optional<double> DispatchWorkList::nextDeadline() const {
    if (timed_.empty()) return std::nullopt;
    return timed_.begin()->first.first;
}

void DispatchWorkList::wait(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                            std::optional<double> limit) const {
    auto until = nextDeadline();
    if (limit) until = until ? std::min(*until, *limit) : *limit;
    if (!until || DispatchClock::testClock()) {
        cv.wait(lock);
        return;
    }
    // With a deadline of 12, a limit of 10 and the clock at 9.5, `until` is 10 and the sleep 0.5
    // seconds. A time already reached returns without sleeping.
    double delay = *until - DispatchClock::now();
    if (delay > 0) cv.wait_for(lock, std::chrono::duration<double>(delay));
}
