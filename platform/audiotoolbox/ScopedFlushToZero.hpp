#pragma once
// Flush-to-zero and denormals-are-zero for the current thread while the scope is open, so decaying
// filters and reverbs never fall into slow denormal arithmetic. Render threads open one per cycle
// (or for their whole life); the previous mode is restored on exit.
#include <cstdint>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

class ScopedFlushToZero {
public:
    ScopedFlushToZero() {
#if defined(__SSE__) || defined(__x86_64__)
        saved_ = _mm_getcsr();
        _mm_setcsr(saved_ | 0x8040u);  // FTZ (bit 15) | DAZ (bit 6)
#elif defined(__aarch64__)
        std::uint64_t fpcr;
        __asm__ volatile("mrs %0, fpcr" : "=r"(fpcr));
        saved_ = fpcr;
        fpcr |= (1ull << 24);  // FZ
        __asm__ volatile("msr fpcr, %0" : : "r"(fpcr));
#endif
    }
    ~ScopedFlushToZero() {
#if defined(__SSE__) || defined(__x86_64__)
        _mm_setcsr(static_cast<unsigned>(saved_));
#elif defined(__aarch64__)
        __asm__ volatile("msr fpcr, %0" : : "r"(saved_));
#endif
    }
    ScopedFlushToZero(const ScopedFlushToZero&) = delete;
    ScopedFlushToZero& operator=(const ScopedFlushToZero&) = delete;

    // Whether this thread flushes denormals now.
    static bool isActive() {
#if defined(__SSE__) || defined(__x86_64__)
        return (_mm_getcsr() & 0x8040u) == 0x8040u;
#elif defined(__aarch64__)
        std::uint64_t fpcr;
        __asm__ volatile("mrs %0, fpcr" : "=r"(fpcr));
        return (fpcr & (1ull << 24)) != 0;
#else
        return false;
#endif
    }

private:
    std::uint64_t saved_ = 0;
};
