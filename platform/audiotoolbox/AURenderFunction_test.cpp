/*
 * Checks the render callback wrapper with callables that expose ownership and cost. One pair of
 * callables differs only in size, so the same typed tests run once for inline storage and once for
 * heap storage. Others have a move or copy that throws, to show that moving the wrapper leaves the
 * callable unmoved and that a failed copy changes nothing. The remaining tests cover the empty
 * forms and the two block signatures used for rendering.
 */
#include "platform/audiotoolbox/AURenderFunction.hpp"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <stdexcept>

#include "platform/audiotoolbox/AURenderEvent.hpp"
#include "platform/testing/AllocationCounter.hpp"

namespace {
using Counter = AURenderFunction<int(int)>;

// A counter whose state lives in the callable; `Pad` bytes of ballast push it off the inline room.
template <std::size_t Pad>
struct Counting {
    // Each copy shares this pointer, so its use count tells how many wrapped callables are still
    // alive.
    std::shared_ptr<int> alive = std::make_shared<int>(0);
    int count = 0;
    std::array<char, Pad> ballast{};
    int operator()(int step) { return count += step; }
};

template <class T>
class AURenderFunctionStorage : public ::testing::Test {};
using Sizes = ::testing::Types<Counting<1>, Counting<200>>;  // inline, heap
TYPED_TEST_SUITE(AURenderFunctionStorage, Sizes);

TYPED_TEST(AURenderFunctionStorage, CopiesAndMovesKeepTheirOwnStateAndFreeIt) {
    TypeParam f;
    std::weak_ptr<int> alive = f.alive;
    {
        Counter a = f;
        // Dropping the test's own reference leaves the wrappers as the sole owners, so the counts
        // below measure them alone.
        f.alive.reset();
        EXPECT_EQ(a(2), 2);
        Counter b = a;  // a copy counts on from where the original was
        EXPECT_EQ(b(1), 3);
        EXPECT_EQ(a(1), 3);
        Counter c = std::move(a);
        EXPECT_FALSE(a);
        EXPECT_TRUE(a == nullptr);
        EXPECT_EQ(c(1), 4);
        // Here a takes a copy at count 4, then c takes over b's callable at count 3. Adding 10 to
        // each gives 14 and 13, which proves that the two states are separate.
        a = c;
        c = std::move(b);
        EXPECT_EQ(c(10), 13);
        EXPECT_EQ(a(10), 14);
        a = a;  // self-assignment keeps the callable
        EXPECT_EQ(a(0), 14);
        // The two owners are a and c; b was moved from and holds nothing.
        EXPECT_EQ(alive.use_count(), 2);
        a = nullptr;
        EXPECT_EQ(alive.use_count(), 1);
    }
    EXPECT_TRUE(alive.expired());
}

TYPED_TEST(AURenderFunctionStorage, CallingAndMovingAllocateNothing) {
    Counter f = TypeParam{};
    // Counting starts after f is built, since the shared pointer, and the heap storage of the
    // large callable, allocate during construction.
    AllocationCounter allocations;
    int sum = 0;
    for (int i = 0; i < 100; ++i) sum = f(1);
    Counter moved = std::move(f);
    // The count of 100 travels with the move, so this call returns 101.
    sum = moved(1);
    EXPECT_EQ(sum, 101);
    EXPECT_EQ(allocations.count(), 0u);
}

TEST(AURenderFunction, EmptyFormsAreFalseAndThrowWhenCalled) {
    int (*none)(int) = nullptr;
    std::function<int(int)> emptyStd;
    // A callable is wrapped first so that assigning {} has something to drop.
    Counter held = [](int x) { return x; };
    held = {};
    // A null function pointer and an empty std::function must be recognised as empty when wrapped,
    // not stored as callables that fail later.
    const Counter forms[] = {Counter{}, Counter{nullptr}, Counter{none}, Counter{emptyStd}, held};
    for (const Counter& f : forms) {
        EXPECT_FALSE(f);
        EXPECT_TRUE(f == nullptr);
        EXPECT_THROW(f(1), std::bad_function_call);
    }
}

int twice(int x) { return 2 * x; }

TEST(AURenderFunction, PassesArgumentsAndResultsOfTheRenderBlocks) {
    // The pull block compares addresses, so these three objects show that pointers pass through
    // both blocks unchanged.
    AudioUnitRenderActionFlags flags = 0;
    AudioTimeStamp ts{};
    ts.mSampleTime = 512;
    AudioBufferList list{};
    const AURenderPullInputBlock pull = [&](AudioUnitRenderActionFlags* f, const AudioTimeStamp* t,
                                            AUAudioFrameCount n, NSInteger bus, AudioBufferList* data) {
        EXPECT_EQ(f, &flags);
        EXPECT_EQ(t, &ts);
        EXPECT_EQ(data, &list);
        return static_cast<AUAudioUnitStatus>(n + 1000 * bus + t->mSampleTime);
    };
    // The internal block gets the pull block by reference and calls through it.
    AUInternalRenderBlock internal = [](AudioUnitRenderActionFlags* f, const AudioTimeStamp* t, AUAudioFrameCount n,
                                        NSInteger bus, AudioBufferList* out, const AURenderEvent* events,
                                        const AURenderPullInputBlock& in) {
        return events ? -1 : in(f, t, n, bus, out);
    };
    EXPECT_EQ(internal(&flags, &ts, 256, 3, &list, nullptr, pull), 256 + 3000 + 512);

    // Plain functions and std::function wrap as well.
    EXPECT_EQ(Counter(&twice)(21), 42);
    Counter fromStd = std::function<int(int)>(twice);
    EXPECT_EQ(fromStd(4), 8);
    std::function<int(int)> back = fromStd;
    EXPECT_EQ(back(5), 10);
}

// Its move may throw, so it is kept on the heap and the wrapper moves by handing over the pointer.
struct ThrowingMove {
    static inline int moves = 0;
    ThrowingMove() = default;
    ThrowingMove(const ThrowingMove&) = default;
    ThrowingMove(ThrowingMove&&) noexcept(false) { ++moves; }
    int operator()(int x) const { return x + 1; }
};

struct ThrowingCopy {
    ThrowingCopy() = default;
    ThrowingCopy(const ThrowingCopy&) { throw std::runtime_error("no copy"); }
    // A move that cannot throw lets a temporary be wrapped without reaching the throwing copy.
    ThrowingCopy(ThrowingCopy&&) noexcept = default;
    int operator()(int x) const { return -x; }
};

TEST(AURenderFunction, MovesNeverThrowAndAFailedCopyLeavesTheTargetIntact) {
    static_assert(std::is_nothrow_move_constructible_v<Counter> && std::is_nothrow_move_assignable_v<Counter>);
    Counter f = ThrowingMove{};
    // Wrapping the temporary may itself have moved it, so the count restarts here and covers just
    // the wrapper's moves.
    ThrowingMove::moves = 0;
    Counter g = std::move(f);
    Counter h;
    h = std::move(g);
    EXPECT_EQ(ThrowingMove::moves, 0);
    EXPECT_EQ(h(1), 2);

    Counter failing = ThrowingCopy{};
    // The copy throws before h gives up its old callable, so h still adds one and the source still
    // negates.
    EXPECT_THROW(h = failing, std::runtime_error);
    EXPECT_EQ(h(1), 2);
    EXPECT_EQ(failing(1), -1);
}
}  // namespace
