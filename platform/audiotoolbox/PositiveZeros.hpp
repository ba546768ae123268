#pragma once
// Runs of positive zeros: what modules at rest pass on without their arithmetic. A negative zero
// does not count, as it stays signed through a product.
#include <bit>
#include <cstddef>
#include <cstdint>

#include "platform/audiotoolbox/FourLanes.hpp"

namespace positive_zeros {
inline bool is(float x) { return std::bit_cast<std::uint32_t>(x) == 0; }

// The bits of the values seen, or-ed four lanes at a time: none set, positive zeros only.
struct Tally {
    four_lanes::Ints bits{};
    void add(const four_lanes::Floats& v) { bits |= reinterpret_cast<four_lanes::Ints>(v); }
    void add(float x) { bits[0] |= std::bit_cast<std::int32_t>(x); }
    bool zeros() const { return (bits[0] | bits[1] | bits[2] | bits[3]) == 0; }
};

inline bool all(const float* x, std::size_t n) {
    Tally t;
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        four_lanes::Floats v;
        four_lanes::load(v, x + i);
        t.add(v);
    }
    for (; i < n; ++i) t.add(x[i]);
    return t.zeros();
}
}  // namespace positive_zeros
