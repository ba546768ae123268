#pragma once
// One value that readers on any thread see whole, old or new, never half changed: a writer copies
// the value in force, changes the copy apart and publishes it with one pointer swap. Readers never
// lock, wait, allocate or free. A replaced value is freed by a later writer, or by the destructor,
// once no reader is inside it, so the freeing never lands on a render or MIDI thread.
#include <atomic>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

template <class T>
class BRPublishedSnapshot {
public:
    explicit BRPublishedSnapshot(T first) : current_(new T(std::move(first))) {}
    ~BRPublishedSnapshot() { delete current_.load(); }
    BRPublishedSnapshot(const BRPublishedSnapshot&) = delete;
    BRPublishedSnapshot& operator=(const BRPublishedSnapshot&) = delete;

    // Any thread: runs reader(const T&) on the value in force and returns its result, which must
    // not refer into the value.
    template <class F>
    auto read(F&& reader) const {
        readers_.fetch_add(1, std::memory_order_seq_cst);
        struct Leave {
            std::atomic<int>& readers;
            ~Leave() { readers.fetch_sub(1, std::memory_order_release); }
        } leave{readers_};
        return reader(*current_.load(std::memory_order_seq_cst));
    }

    // Writers, one at a time: runs change(T&) on a copy of the value in force and publishes the
    // copy when change returns true; otherwise nothing changes.
    template <class F>
    bool update(F&& change) {
        std::lock_guard lock(writer_);
        auto next = std::make_unique<T>(*current_.load(std::memory_order_seq_cst));
        if (!change(*next)) return false;
        retired_.reserve(retired_.size() + 1);
        retired_.emplace_back(current_.exchange(next.release(), std::memory_order_seq_cst));
        // A reader that took a retired value counted itself in before taking it, so no count
        // means no reader holds any of them.
        if (readers_.load(std::memory_order_seq_cst) == 0) retired_.clear();
        return true;
    }

private:
    std::atomic<const T*> current_;
    mutable std::atomic<int> readers_{0};
    std::mutex writer_;
    std::vector<std::unique_ptr<const T>> retired_;
};
