/*
 * Runs the cache on real files with a fake decoder that records each path it is asked for. The
 * length of that record shows which requests were answered from the cache. Switching `failing` on
 * later makes any further decoding visible as an error.
 */
#include "brindle/samplers/sampler/BRSampleFileCache.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/foundation/NSPathUtilities.hpp"

namespace fs = std::filesystem;

// Every spelling of one file, a link to it included, reaches one decoding; a failure is reported
// and not kept.
TEST(BRSampleFileCache, DecodesEachFileOnce) {
    const fs::path dir = fs::path(NSTemporaryDirectory()) / "sample-cache";
    fs::remove_all(dir);
    fs::create_directories(dir / "sub");
    std::ofstream(dir / "a.wv") << "a";
    std::ofstream(dir / "b.wv") << "b";
    // A real link is needed, since cleaning up the path text alone could not lead it back to a.wv.
    fs::create_symlink(dir / "a.wv", dir / "sub" / "link.wv");

    std::vector<fs::path> decoded;
    bool failing = false;
    BRSampleFileCache cache([&](const fs::path& path, BRDecodedSample& s, std::string& error) {
        decoded.push_back(path);
        if (failing) {
            error = "refused";
            return false;
        }
        s.sampleCount = static_cast<std::int32_t>(decoded.size());
        return true;
    });
    std::string error;
    const auto a = cache.samples(dir / "a.wv", error);
    ASSERT_TRUE(a);
    // Comparing shared pointers proves that the same object comes back, not an equal copy.
    for (const fs::path& same : {dir / "a.wv", dir / "." / "a.wv", dir / "sub" / ".." / "a.wv", dir / "sub" / "link.wv"})
        EXPECT_EQ(cache.samples(same, error), a) << same;
    const auto b = cache.samples(dir / "b.wv", error);
    ASSERT_TRUE(b);
    EXPECT_NE(b, a);
    EXPECT_EQ(decoded.size(), 2u);

    failing = true;
    EXPECT_FALSE(cache.samples(dir / "missing.wv", error));
    EXPECT_EQ(error, "refused");
    EXPECT_FALSE(cache.samples(dir / "missing.wv", error));
    // Two successes plus two refused attempts: the second request for the missing file reached the
    // decoder again.
    EXPECT_EQ(decoded.size(), 4u);
    // The decoder would refuse now, so this result can only come from the cache.
    EXPECT_EQ(cache.samples(dir / "b.wv", error), b);
    fs::remove_all(dir);
}
