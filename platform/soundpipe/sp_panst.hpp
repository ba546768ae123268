#pragma once
// Stereo panner (a balance control for a stereo signal). The law: at pan 0 both channels pass
// unchanged; moving toward one side, the far channel is moved over with an equal-power split
// (cos to its own side, sin added to the near side), so at pan -1 both inputs sound fully left
// and at pan 1 fully right. Pan is clamped to -1..1.
#include "platform/soundpipe/sp_base.hpp"

struct sp_panst {
    SPFLOAT pan = 0.0f;
};

int sp_panst_create(sp_panst** p);
int sp_panst_destroy(sp_panst** p);
int sp_panst_init(sp_data* sp, sp_panst* p);
int sp_panst_compute(sp_data* sp, sp_panst* p, SPFLOAT* inL, SPFLOAT* inR, SPFLOAT* outL, SPFLOAT* outR);
