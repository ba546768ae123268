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
    // Writing the mode costs more than reading it: a thread that has it already is left alone.
    ScopedFlushToZero() {
#if defined(__SSE__) || defined(__x86_64__)
        saved_ = _mm_getcsr();
        if ((saved_ & kMode) != kMode) _mm_setcsr(static_cast<unsigned>(saved_) | kMode);
#elif defined(__aarch64__)
        std::uint64_t fpcr;
        __asm__ volatile("mrs %0, fpcr" : "=r"(fpcr));
        saved_ = fpcr;
        if ((fpcr & kMode) != kMode) __asm__ volatile("msr fpcr, %0" : : "r"(fpcr | kMode));
#endif
    }
    ~ScopedFlushToZero() {
#if defined(__SSE__) || defined(__x86_64__)
        if ((saved_ & kMode) != kMode) _mm_setcsr(static_cast<unsigned>(saved_));
#elif defined(__aarch64__)
        if ((saved_ & kMode) != kMode) __asm__ volatile("msr fpcr, %0" : : "r"(saved_));
#endif
    }
    ScopedFlushToZero(const ScopedFlushToZero&) = delete;
    ScopedFlushToZero& operator=(const ScopedFlushToZero&) = delete;

    // Whether this thread flushes denormals now.
    static bool isActive() {
#if defined(__SSE__) || defined(__x86_64__)
        return (_mm_getcsr() & kMode) == kMode;
#elif defined(__aarch64__)
        std::uint64_t fpcr;
        __asm__ volatile("mrs %0, fpcr" : "=r"(fpcr));
        return (fpcr & kMode) == kMode;
#else
        return false;
#endif
    }

private:
#if defined(__SSE__) || defined(__x86_64__)
    static constexpr unsigned kMode = 0x8040u;  // FTZ (bit 15) | DAZ (bit 6)
#elif defined(__aarch64__)
    static constexpr std::uint64_t kMode = 1ull << 24;  // FZ
#endif
    std::uint64_t saved_ = 0;
};
