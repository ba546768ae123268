/*
 * Follows signals from the sending thread to the handler: sending allocates nothing, and the
 * handler runs once per signal, on the main thread, when the loop passes.
 */
#include "platform/foundation/RunLoopSignal.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "platform/foundation/RunLoop.hpp"
#include "platform/testing/AllocationCounter.hpp"

namespace {

TEST(RunLoopSignalTest, EachSignalFromAnyThreadRunsTheHandlerOnceOnTheLoop) {
    RunLoop::main();
    int calls = 0;
    bool onMain = true;
    auto signal = RunLoopSignal::create([&] {
        ++calls;
        onMain = onMain && RunLoop::main().isMainThread();
    });
    std::size_t allocations = 0;
    std::thread other([&] {
        AllocationCounter counter;
        for (int i = 0; i < 3; ++i) signal->signal();
        allocations = counter.count();
    });
    other.join();
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(calls, 0) << "nothing runs before the loop passes";
    // At least 3, not exactly 3: the loop is shared by the whole process, and its count may
    // include work left by other tests.
    EXPECT_GE(RunLoop::main().runUntilIdle(), 3u);
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(onMain);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(calls, 3);

    // A waiting loop notices a signal by itself.
    std::thread later([&] {
        // Falls inside the 200 ms of runFor below, so the signal comes while the loop is waiting.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        signal->signal();
    });
    RunLoop::main().runFor(0.2);
    later.join();
    EXPECT_EQ(calls, 4);

    // A gone signal is dropped by the loop.
    signal.reset();
    RunLoop::main().runUntilIdle();
}

}  // namespace
