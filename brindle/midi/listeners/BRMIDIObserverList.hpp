#pragma once
// An ordered list of observers that it does not own: duplicates allowed, removal by identity,
// and each notification runs over the list as it stood when the notification began.
#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

template <class Observer>
class BRMIDIObserverList {
public:
    void add(const std::shared_ptr<Observer>& observer) {
        std::lock_guard lock(mutex_);
        entries_.push_back({observer, observer.get()});
    }
    void remove(const Observer& observer) {
        std::lock_guard lock(mutex_);
        std::erase_if(entries_, [&](const Entry& e) { return e.identity == &observer; });
    }
    void clear() {
        std::lock_guard lock(mutex_);
        entries_.clear();
    }
    std::size_t count() const {
        std::lock_guard lock(mutex_);
        return entries_.size();
    }
    // Calls `notify` on each observer still alive, in list order.
    template <class F>
    void forEach(F&& notify) const {
        std::vector<Entry> snapshot;
        {
            std::lock_guard lock(mutex_);
            snapshot = entries_;
        }
        for (const auto& entry : snapshot) {
            if (auto observer = entry.observer.lock()) notify(*observer);
        }
    }

private:
    struct Entry {
        std::weak_ptr<Observer> observer;
        const Observer* identity;
    };
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};
