#include "brindle/midi/listeners/BRMIDITimeout.hpp"

#include <gtest/gtest.h>

#include "platform/foundation/DispatchClock.hpp"
#include "platform/foundation/RunLoop.hpp"

TEST(BRMIDITimeout, ArmsOnTheMainLoopAndCancelsOnSuccess) {
    TestClock clock;
    int successes = 0, timeouts = 0, ran = 0;
    auto timeout = BRMIDITimeout::create(1.6, true, [&] { ++successes; }, [&] { ++timeouts; });
    timeout->perform([&] { ++ran; });
    timeout->perform([&] { ++ran; });
    EXPECT_EQ(ran, 2);  // the block runs at once
    RunLoop::main().runFor(1.7);
    EXPECT_EQ(timeouts, 2);  // each arming fires on its own

    timeout->succeed();  // nothing armed: still a success
    timeout->perform({});
    timeout->succeed();
    RunLoop::main().runFor(2.0);
    EXPECT_EQ(successes, 2);
    EXPECT_EQ(timeouts, 2);

    timeout->perform({});
    RunLoop::main().runUntilIdle();
    timeout.reset();  // destroying it cancels what it armed
    RunLoop::main().runFor(2.0);
    EXPECT_EQ(timeouts, 2);
}
