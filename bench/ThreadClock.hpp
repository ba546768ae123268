#pragma once
// The calling thread's CPU time: what a round cost it, whatever else the machine ran meanwhile.
#include <ctime>

inline double threadCpuNanoseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}
