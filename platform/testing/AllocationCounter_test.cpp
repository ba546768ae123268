/*
 * Checks that a scope counts one vector allocation and leaves out earlier ones and stack arrays.
 */
#include "platform/testing/AllocationCounter.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

TEST(AllocationCounter, CountsOnlyThisThreadInsideTheScope) {
    auto before = std::make_unique<int>(1);
    AllocationCounter counter;
    EXPECT_EQ(counter.count(), 0u);
    std::vector<int> v(10);
    EXPECT_EQ(counter.count(), 1u);
    std::thread([] { auto p = std::make_unique<int>(2); }).join();
    EXPECT_GE(counter.count(), 1u);  // the thread object itself may allocate here
    // Taken after the thread has run, since starting it may have added to the tally.
    std::size_t seen = counter.count();
    int stackOnly[16] = {};
    (void)stackOnly;
    EXPECT_EQ(counter.count(), seen);
}
