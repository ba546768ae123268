#pragma once
// Hands a large object (an instrument, a schedule) built on a control thread to one render thread.
// The render side reads the newest object for the length of one cycle without locking or
// allocating; `publish` swaps in the new one and frees the old one on the calling thread, once
// the cycle that may still be reading it has ended.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

template <class T>
class AVAudioRenderHandoff {
public:
    AVAudioRenderHandoff() = default;
    ~AVAudioRenderHandoff() { delete current_.load(); }
    AVAudioRenderHandoff(const AVAudioRenderHandoff&) = delete;
    AVAudioRenderHandoff& operator=(const AVAudioRenderHandoff&) = delete;

    // Control side; may wait up to the end of one render cycle.
    void publish(std::unique_ptr<T> next) {
        std::lock_guard<std::mutex> lock(publishMutex_);
        std::unique_ptr<T> old(current_.exchange(next.release()));
        if (reading_.load()) {
            const auto cycle = cycles_.load();
            while (reading_.load() && cycles_.load() == cycle) std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    }

    // Render side: what `begin` returns stays valid until `end`. Null before the first publish.
    const T* begin() {
        reading_.store(true);
        return current_.load();
    }
    // One render thread writes these: release stores, where a locked add and a sequentially
    // consistent store would each cost a full barrier.
    void end() {
        cycles_.store(cycles_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
        reading_.store(false, std::memory_order_release);
    }

private:
    std::mutex publishMutex_;
    std::atomic<T*> current_{nullptr};
    std::atomic<bool> reading_{false};
    std::atomic<std::uint64_t> cycles_{0};
};
