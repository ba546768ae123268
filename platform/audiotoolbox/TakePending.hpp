#pragma once
// The render side of a flag, mask or pointer that other threads set: takes what is there and
// leaves `empty`. A plain load first: most cycles nothing is pending, and the exchange is a full
// barrier.
#include <atomic>

template <class T>
inline T takePending(std::atomic<T>& pending, T empty = T{}, std::memory_order order = std::memory_order_acq_rel) {
    return pending.load(std::memory_order_relaxed) == empty ? empty : pending.exchange(empty, order);
}
