#pragma once
// Stereo panner (a balance control for a stereo signal). The law: at pan 0 both channels pass
// unchanged; moving toward one side, the far channel is moved over with an equal-power split
// (cos to its own side, sin added to the near side), so at pan -1 both inputs sound fully left
// and at pan 1 fully right. Pan is clamped to -1..1.
#include <cmath>
#include <cstddef>

#include "platform/soundpipe/sp_base.hpp"
#include "platform/soundpipe/sp_dsp_util.hpp"

struct sp_panst {
    SPFLOAT pan = 0.0f;
};

// The two gains of a pan: the far channel keeps `keep` of itself and gives `move` of itself to
// the near one (the left when `left`). Inline, so a panner whose pan moves every sample (the
// auto-panner) pays no call per frame.
struct sp_panst_gains {
    SPFLOAT keep, move;
    bool left;
};
// sin on [0, pi/2] by its Taylor polynomial to x^9 (error below 4e-6): two library calls per
// frame would cost more than the rest of the panner. For a float or a vector of them.
template <class T>
inline T sp_sin_quarter(T x) {
    const T x2 = x * x;
    return x * (1.0f + x2 * (-1.0f / 6 + x2 * (1.0f / 120 + x2 * (-1.0f / 5040 + x2 * (1.0f / 362880)))));
}
inline sp_panst_gains sp_panst_gains_for(SPFLOAT pan) {
    pan = std::isfinite(pan) ? sp_clamp(pan, -1.0f, 1.0f) : 0.0f;
    const SPFLOAT a = std::fabs(pan) * static_cast<SPFLOAT>(SP_PI / 2.0);
    return {sp_sin_quarter(static_cast<SPFLOAT>(SP_PI / 2.0) - a), sp_sin_quarter(a), pan < 0};
}

int sp_panst_create(sp_panst** p);
int sp_panst_destroy(sp_panst** p);
int sp_panst_init(sp_data* sp, sp_panst* p);
int sp_panst_compute(sp_data* sp, sp_panst* p, SPFLOAT* inL, SPFLOAT* inR, SPFLOAT* outL, SPFLOAT* outR);
// n frames at the module's current pan; inputs and outputs may be the same buffers.
int sp_panst_compute_block(sp_data* sp, sp_panst* p, const SPFLOAT* inL, const SPFLOAT* inR, SPFLOAT* outL,
                           SPFLOAT* outR, std::size_t n);
