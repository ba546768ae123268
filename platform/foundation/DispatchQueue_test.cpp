/*
 * Checks the order, threads, exceptions, delays and shutdown of serial queues on real worker
 * threads. Promises and futures carry results back to the test thread, and a `TestClock` takes the
 * place of real time where a deadline matters.
 */
#include "platform/foundation/DispatchQueue.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <vector>

#include "platform/foundation/DispatchClock.hpp"
#include "platform/foundation/RunLoop.hpp"

TEST(DispatchQueue, SerialQueueRunsInOrderOffTheMainThread) {
    // The first caller becomes the main thread, so this has to come before a worker asks
    // `isMainThread`.
    RunLoop::main();
    DispatchQueue queue("io.test.serial");
    EXPECT_EQ(queue.label(), "io.test.serial");
    std::vector<int> order;
    std::atomic<bool> onMain{false};
    for (int i = 0; i < 100; ++i)
        queue.async([&, i] {
            order.push_back(i);
            if (DispatchQueue::isMainThread()) onMain = true;
        });
    // sync waits behind everything queued before it and hands back the block's value
    EXPECT_EQ(queue.sync([&] { return order.size(); }), 100u);
    EXPECT_FALSE(onMain);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(order[i], i);
}

TEST(DispatchQueue, SyncRethrowsAndRunsInPlaceOnItsOwnQueue) {
    DispatchQueue queue("io.test.sync");
    EXPECT_THROW(queue.sync([] { throw std::runtime_error("x"); }), std::runtime_error);
    int inner = queue.sync([&] { return queue.sync([] { return 7; }); });
    EXPECT_EQ(inner, 7);
    EXPECT_EQ(DispatchQueue::main().sync([] { return 3; }), 3);  // already on the main thread
}

// The worker blocks until the main loop has run its block, so the test thread keeps pumping the
// loop between short waits; a plain `get` without pumping would hang.
TEST(DispatchQueue, WorkerHopsToMainWithSync) {
    DispatchQueue queue("io.test.hop");
    std::promise<bool> result;
    auto future = result.get_future();
    queue.async([&] { result.set_value(DispatchQueue::main().sync([] { return DispatchQueue::isMainThread(); })); });
    while (future.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) RunLoop::main().runUntilIdle();
    EXPECT_TRUE(future.get());
}

// The clock starts at 0, so the deadline is 5. Real waiting changes nothing, 4.9 is still short of
// it, and 5.0 fires the block because a deadline equal to the time counts as due.
TEST(DispatchQueue, DelayedBlockOnWorkerRunsWhenTheTestClockPassesIt) {
    TestClock clock;
    DispatchQueue queue("io.test.after");
    std::promise<double> fired;
    auto future = fired.get_future();
    queue.asyncAfter(5, [&] { fired.set_value(DispatchClock::now()); });
    EXPECT_EQ(future.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    clock.advance(4.9);
    EXPECT_EQ(future.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
    clock.advance(0.1);
    ASSERT_EQ(future.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_DOUBLE_EQ(future.get(), 5.0);
}

TEST(DispatchQueue, DestructionFinishesQueuedBlocksAndDropsPendingDelays) {
    TestClock clock;
    std::atomic<int> ran{0};
    {
        DispatchQueue queue("io.test.drain");
        queue.async([&] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
        for (int i = 0; i < 10; ++i) queue.async([&] { ++ran; });
        queue.asyncAfter(1, [&] { ran += 100; });
    }
    // The delayed block's deadline is 1 while the clock stays at 0; had it run, the count would be
    // 110.
    EXPECT_EQ(ran, 10);
}

// The block holds the last reference, so `reset` runs the queue's destructor on the queue's own
// worker, and the rest of the block must still run afterwards.
TEST(DispatchQueue, QueueReleasedByItsOwnBlockIsSafe) {
    auto queue = std::make_shared<DispatchQueue>("io.test.self");
    std::promise<void> done;
    auto future = done.get_future();
    auto* raw = queue.get();
    raw->async([q = std::move(queue), &done]() mutable {
        q.reset();
        done.set_value();
    });
    EXPECT_EQ(future.wait_for(std::chrono::seconds(5)), std::future_status::ready);
}
