#pragma once
// The calling thread's CPU time: what a round cost it, whatever else the machine ran meanwhile.
#include <algorithm>
#include <ctime>
#include <vector>

inline double threadCpuNanoseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// The median of a set of rounds: a round another process cut into says nothing.
inline double medianOf(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}
