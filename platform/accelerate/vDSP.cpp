/*
 * Computes a strided root mean square, with a separate loop for contiguous samples.
 */
#include "platform/accelerate/vDSP.hpp"

#include <cmath>

void vDSP_rmsqv(const float* A, vDSP_Stride IA, float* C, vDSP_Length N) {
    if (!C) return;
    if (!A || N == 0) {
        *C = 0.0f;
        return;
    }
    // Summed in double so long blocks keep their precision.
    double sum = 0.0;
    if (IA == 1) {
        for (vDSP_Length n = 0; n < N; ++n) sum += double(A[n]) * A[n];
    } else {
        for (vDSP_Length n = 0; n < N; ++n) {
            // The index is made signed before multiplying, so a negative stride steps backwards
            // from A.
            const double v = A[static_cast<vDSP_Stride>(n) * IA];
            sum += v * v;
        }
    }
    *C = static_cast<float>(std::sqrt(sum / double(N)));
}
