#pragma once
// Counts heap allocations made by the current thread while a scope is open. The test executables
// replace the global allocation functions, so every `new`, `malloc`-backed container growth and
// `std::function` build inside the scope is seen.
#include <cstddef>

class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    // Allocations made by this thread since the scope opened.
    std::size_t count() const;

private:
    std::size_t start_;
    bool wasActive_;
};
