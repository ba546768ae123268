#include "platform/soundpipe/sp_tabread.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/soundpipe/testing/sp_measure.hpp"
#include "platform/testing/AllocationCounter.hpp"

namespace {
struct ReadCase {
    int mode;
    float wrap;
    float index;
    float offset;
    float expected;
};
}  // namespace

TEST(sp_tabread, ReadsInterpolatedPointsAndNeverLeavesTheTable) {
    spm::Context sp;
    sp_ftbl* ft = nullptr;
    sp_ftbl_create(sp, &ft, 4);
    const float points[] = {10, 20, 30, 40};
    for (int i = 0; i < 4; ++i) ft->tbl[i] = points[i];
    sp_tabread* r = nullptr;
    sp_tabread_create(&r);
    sp_tabread_init(sp, r, ft, 1);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const ReadCase cases[] = {
        {0, 0, 2, 0, 30},      // raw point
        {0, 0, 1.25f, 0, 22.5f},
        {0, 0, 1, 1.5f, 35},   // offset in points
        {1, 0, 0.5f, 0, 30},   // normalised: half of 4 points
        {1, 0, 0.25f, 0.125f, 25},
        {0, 0, 3.5f, 0, 40},   // past the last point holds it
        {0, 0, 1e9f, 0, 40},
        {0, 0, -7, 0, 10},
        {1, 0, 2, 0, 40},
        {0, 1, 3.5f, 0, 25},   // wrapped: halfway from the last point back to the first
        {0, 1, 5, 0, 20},
        {0, 1, -1, 0, 40},
        {1, 1, 1.25f, 0, 20},
        {0, 0, nan, 0, 10},
    };
    AllocationCounter counter;
    for (const ReadCase& c : cases) {
        r->mode = c.mode;  // switched after init, as players do
        r->wrap = c.wrap;
        r->index = c.index;
        r->offset = c.offset;
        float out = -1;
        sp_tabread_compute(sp, r, nullptr, &out);
        EXPECT_FLOAT_EQ(out, c.expected) << "mode " << c.mode << " wrap " << c.wrap << " index " << c.index;
    }
    EXPECT_EQ(counter.count(), 0u);

    // A table without points, and no table at all, read silence.
    sp_ftbl* empty = nullptr;
    sp_ftbl_create(sp, &empty, 0);
    for (sp_ftbl* t : {empty, static_cast<sp_ftbl*>(nullptr)}) {
        sp_tabread_init(sp, r, t, 0);
        r->index = 0;
        float out = -1;
        sp_tabread_compute(sp, r, nullptr, &out);
        EXPECT_EQ(out, 0.0f);
    }
    sp_tabread_destroy(&r);
    EXPECT_EQ(r, nullptr);
    sp_ftbl_destroy(&empty);
    sp_ftbl_destroy(&ft);
}
