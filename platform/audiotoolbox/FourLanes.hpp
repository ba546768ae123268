#pragma once
// Four frames at a time in plain vectors, for render loops the compiler does not vectorize at -O2.
// Each lane is rounded as the scalar operation would round it, so a loop can take four frames at
// a time and the rest one by one and give the same samples.
#include <cstdint>
#include <cstring>

namespace four_lanes {
using Floats = float __attribute__((vector_size(16)));
using Doubles = double __attribute__((vector_size(32)));
using Ints = std::int32_t __attribute__((vector_size(16)));

// Through references: a 32-byte vector passed by value would change the ABI without AVX.
template <class V, class T>
inline void load(V& v, const T* from) {
    std::memcpy(&v, from, sizeof v);
}
template <class T, class V>
inline void store(T* to, const V& v) {
    std::memcpy(to, &v, sizeof v);
}
// Four floats or integers as four doubles, written element by element: with AVX, GCC makes one
// instruction of this where it splits __builtin_convertvector in halves.
template <class V>
inline __attribute__((always_inline)) void widen(Doubles& to, const V& v) {
    to = Doubles{static_cast<double>(v[0]), static_cast<double>(v[1]), static_cast<double>(v[2]),
                 static_cast<double>(v[3])};
}
inline Floats splat(float x) { return Floats{x, x, x, x}; }
// a where the mask's lane is set, b elsewhere.
inline Floats select(Ints mask, Floats a, Floats b) {
    return reinterpret_cast<Floats>((mask & reinterpret_cast<Ints>(a)) | (~mask & reinterpret_cast<Ints>(b)));
}
}  // namespace four_lanes
