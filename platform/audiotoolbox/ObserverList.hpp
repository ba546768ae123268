#pragma once
// A list of observers that the render thread can walk without a lock. Adding and removing take a
// mutex and publish a new immutable snapshot with one atomic store; entries and old snapshots are
// kept until the list dies, so a walker never touches freed memory. A removed entry is skipped
// from the moment `remove` returns, even by a walk that started before.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

template <class T>
class ObserverList {
public:
    using Token = std::uint64_t;

    Token add(T value) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto entry = std::make_unique<Entry>();
        entry->token = nextToken().fetch_add(1, std::memory_order_relaxed);
        entry->value = std::move(value);
        live_.push_back(entry.get());
        all_.push_back(std::move(entry));
        publish();
        return live_.back()->token;
    }

    // Removes the entries the predicate picks; returns how many.
    template <class Pred>
    std::size_t removeIf(Pred pred) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::size_t removed = 0;
        for (auto it = live_.begin(); it != live_.end();) {
            if (pred((*it)->token, (*it)->value)) {
                (*it)->removed.store(true, std::memory_order_release);
                it = live_.erase(it);
                ++removed;
            } else {
                ++it;
            }
        }
        if (removed) publish();
        return removed;
    }

    bool remove(Token token) {
        return removeIf([token](Token t, const T&) { return t == token; }) != 0;
    }

    // Calls f(token, value) for every live entry, in the order they were added.
    template <class F>
    void forEach(F&& f) const {
        const Snapshot* s = current_.load(std::memory_order_acquire);
        if (!s) return;
        for (const Entry* e : s->entries)
            if (!e->removed.load(std::memory_order_acquire)) f(e->token, e->value);
    }

    bool empty() const {
        const Snapshot* s = current_.load(std::memory_order_acquire);
        return !s || s->entries.empty();
    }

    std::size_t size() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return live_.size();
    }

private:
    struct Entry {
        Token token = 0;
        T value{};
        std::atomic<bool> removed{false};
    };
    struct Snapshot {
        std::vector<const Entry*> entries;
    };
    void publish() {
        auto snap = std::make_unique<Snapshot>();
        snap->entries.assign(live_.begin(), live_.end());
        current_.store(snap.get(), std::memory_order_release);
        snapshots_.push_back(std::move(snap));
    }

    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<Entry>> all_;
    std::vector<Entry*> live_;
    std::vector<std::unique_ptr<Snapshot>> snapshots_;
    std::atomic<const Snapshot*> current_{nullptr};
    // Tokens are unique across all lists of a kind, so one token never names two observers.
    static std::atomic<Token>& nextToken() {
        static std::atomic<Token> next{1};
        return next;
    }
};
