#include "brindle/samplers/core/SampleDataPool.hpp"

#include <gtest/gtest.h>

#include <vector>

using BrindleCore::SampleDataPool;

namespace {

struct Audio {
    std::vector<float> values;
    int channels, frames;
    bool interleaved;
};

}  // namespace

// A second request shares the first one's data exactly when it is the same audio.
TEST(SampleDataPool, SharesEqualAudioOnly) {
    const Audio planar{{1, 2, 3, -1, -2, -3}, 2, 3, false};
    struct Case {
        const char* name;
        Audio second;
        bool shared;
    } cases[] = {
        {"same values, another buffer", planar, true},
        {"the same audio interleaved", {{1, -1, 2, -2, 3, -3}, 2, 3, true}, true},
        {"one value differs", {{1, 2, 3, -1, -2, -3.5f}, 2, 3, false}, false},
        {"same values, other shape", {{1, 2, 3, -1, -2, -3}, 1, 6, false}, false},
    };
    for (const Case& c : cases) {
        SampleDataPool pool;
        auto first = pool.planarCopy(planar.values.data(), 2, 3, false);
        auto second = pool.planarCopy(c.second.values.data(), c.second.channels, c.second.frames, c.second.interleaved);
        EXPECT_EQ(first == second, c.shared) << c.name;
        EXPECT_EQ(std::vector<float>(second.get(), second.get() + 6),
                  c.second.interleaved ? planar.values : c.second.values)
            << c.name;
    }
    // Equal as numbers is not enough: the data must be the same bits.
    SampleDataPool pool;
    std::vector<float> zero{0.0f, 1.0f}, negativeZero{-0.0f, 1.0f};
    EXPECT_NE(pool.planarCopy(zero.data(), 1, 2, false), pool.planarCopy(negativeZero.data(), 1, 2, false));
}

// A caller may refill its buffer between loads; the refilled buffer is other audio.
TEST(SampleDataPool, AReusedBufferIsCopiedAfresh) {
    SampleDataPool pool;
    std::vector<float> buffer{0.5f, 0.25f, 0.125f};
    auto first = pool.planarCopy(buffer.data(), 1, 3, false);
    buffer[2] = 0.0f;
    auto second = pool.planarCopy(buffer.data(), 1, 3, false);
    EXPECT_NE(first, second);
    EXPECT_EQ(first[2], 0.125f);
    EXPECT_EQ(second[2], 0.0f);
}

// The pool owns nothing: data goes with its last holder, and later requests copy again.
TEST(SampleDataPool, DataGoesWithItsLastHolder) {
    SampleDataPool pool;
    std::vector<float> buffer(1000, 0.5f);
    std::weak_ptr<float[]> seen;
    {
        auto a = pool.planarCopy(buffer.data(), 1, 1000, false);
        auto b = pool.planarCopy(buffer.data(), 1, 1000, false);
        seen = a;
        EXPECT_EQ(a.use_count(), 2);
        EXPECT_EQ(pool.liveCount(), 1u);
    }
    EXPECT_TRUE(seen.expired());
    EXPECT_EQ(pool.liveCount(), 0u);
    EXPECT_FALSE(pool.planarCopy(nullptr, 1, 10, false));
    EXPECT_FALSE(pool.planarCopy(buffer.data(), 0, 10, false));
}
