#pragma once
// The vector helpers the framework calls, with the platform's names and argument order.
// Decided here: a length of 0 gives 0 (not the NaN a plain 0/0 would give).
#include <cstddef>
#include <cstdint>

using vDSP_Length = std::size_t;
using vDSP_Stride = std::ptrdiff_t;

// Root mean square of N values read every IA-th from A: sqrt(sum(A[n*IA]^2) / N), into *C.
void vDSP_rmsqv(const float* A, vDSP_Stride IA, float* C, vDSP_Length N);
