#pragma once
// Runs of positive zeros: what modules at rest pass on without their arithmetic. A negative zero
// does not count, as it stays signed through a product.
#include <bit>
#include <cstddef>
#include <cstdint>

namespace positive_zeros {
inline bool is(float x) { return std::bit_cast<std::uint32_t>(x) == 0; }
inline bool all(const float* x, std::size_t n) {
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < n; ++i) bits |= std::bit_cast<std::uint32_t>(x[i]);
    return bits == 0;
}
}  // namespace positive_zeros
