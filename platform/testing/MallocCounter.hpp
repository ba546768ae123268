#pragma once
// Counts `malloc`-family allocations made by the current thread while a scope is open, C libraries
// included (which AllocationCounter, seeing only `new`, misses). Needs the sanitizer allocator:
// `available()` is false in builds without AddressSanitizer, and the count stays 0.
#include <cstddef>

class MallocCounter {
public:
    MallocCounter();
    ~MallocCounter();
    MallocCounter(const MallocCounter&) = delete;
    MallocCounter& operator=(const MallocCounter&) = delete;

    static bool available();
    std::size_t count() const;

private:
    std::size_t start_;
    bool wasActive_;
};
