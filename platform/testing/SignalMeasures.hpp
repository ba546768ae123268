#pragma once
// Small measures of rendered signals for the platform's tests.
#include <cmath>

namespace signal_measures {
inline double rms(const float* x, int n) {
    double sum = 0;
    for (int i = 0; i < n; ++i) sum += double(x[i]) * x[i];
    return std::sqrt(sum / n);
}

// Frequency from the mean spacing of upward zero crossings.
inline double frequency(const float* x, int n, double rate) {
    int first = -1, last = -1, crossings = 0;
    for (int i = 1; i < n; ++i)
        if (x[i - 1] < 0 && x[i] >= 0) {
            if (first < 0) first = i;
            last = i;
            ++crossings;
        }
    return crossings < 2 ? 0 : rate * (crossings - 1) / (last - first);
}
}  // namespace signal_measures
