#pragma once
// Runs of positive zeros: what modules at rest pass on without their arithmetic. A negative zero
// does not count, as it stays signed through a product.
#include <bit>
#include <cstddef>
#include <cstdint>

#include "platform/audiotoolbox/FourLanes.hpp"

namespace positive_zeros {
inline bool is(float x) { return std::bit_cast<std::uint32_t>(x) == 0; }
// Four at a time: the bits of every value or-ed together.
inline bool all(const float* x, std::size_t n) {
    four_lanes::Ints bits{};
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        four_lanes::Ints v;
        four_lanes::load(v, x + i);
        bits |= v;
    }
    for (; i < n; ++i) bits[0] |= std::bit_cast<std::int32_t>(x[i]);
    return (bits[0] | bits[1] | bits[2] | bits[3]) == 0;
}
}  // namespace positive_zeros
