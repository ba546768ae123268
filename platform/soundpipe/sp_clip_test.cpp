#include "platform/soundpipe/sp_clip.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/soundpipe/testing/sp_measure.hpp"

TEST(sp_clip, BendsSmoothlyUpToTheLimitAndNeverPastIt) {
    spm::Context sp;
    sp_clip* c = nullptr;
    sp_clip_create(&c);
    sp_clip_init(sp, c);
    EXPECT_EQ(c->lim, 1.0f);
    for (float lim : {1.0f, 0.25f}) {
        SCOPED_TRACE(lim);
        c->lim = lim;
        float prev = -1e9f;
        for (float x = -4; x <= 4; x += 0.01f) {
            float in = x, out = 0;
            sp_clip_compute(sp, c, &in, &out);
            EXPECT_LE(std::fabs(out), lim * 1.000001f);
            EXPECT_GE(out, prev);  // monotonic: no fold-back
            prev = out;
        }
        float quiet = 0.05f * lim, out = 0;
        sp_clip_compute(sp, c, &quiet, &out);
        EXPECT_NEAR(out, quiet, quiet * 0.001f);
        float loud = 1.5f * lim;
        sp_clip_compute(sp, c, &loud, &out);
        EXPECT_FLOAT_EQ(out, lim);
    }
    c->lim = 0;
    float in = 0.5f, out = 1;
    sp_clip_compute(sp, c, &in, &out);
    EXPECT_EQ(out, 0.0f);
    sp_clip_destroy(&c);
}
