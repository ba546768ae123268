#pragma once
// Settings by index that any thread may write and one thread takes up: the last write wins, so
// however many writes come between two take-ups, none can be lost and none queues up.
#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "platform/audiotoolbox/TakePending.hpp"

template <std::size_t N>
class BRLatestValues {
public:
    // A new value, marked for the next take-up.
    void store(std::size_t i, float v) {
        values_[i].store(v, std::memory_order_relaxed);
        changed_[i / 64].fetch_or(std::uint64_t{1} << (i % 64), std::memory_order_release);
    }
    // A value only read back, or one the taker already has.
    void storeUnmarked(std::size_t i, float v) { values_[i].store(v, std::memory_order_relaxed); }
    float load(std::size_t i) const { return values_[i].load(std::memory_order_relaxed); }

    // Calls apply(index, value) for each value stored since the last call. Allocates nothing.
    template <class Apply>
    void takeChanged(Apply&& apply) {
        for (std::size_t word = 0; word < words; ++word) {
            std::uint64_t bits = takePending<std::uint64_t>(changed_[word], 0, std::memory_order_acquire);
            while (bits) {
                const std::size_t i = word * 64 + static_cast<std::size_t>(std::countr_zero(bits));
                bits &= bits - 1;
                apply(i, load(i));
            }
        }
    }

private:
    static constexpr std::size_t words = (N + 63) / 64;
    std::array<std::atomic<float>, N> values_{};
    std::array<std::atomic<std::uint64_t>, words> changed_{};
};
