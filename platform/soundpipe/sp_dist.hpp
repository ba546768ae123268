#pragma once
// Modified hyperbolic-tangent distortion:
//   y = postgain * (e^(x(pregain+shape1)) - e^(-x(pregain+shape2))) / (e^(x pregain) + e^(-x pregain))
// With both shapes 0 this is postgain * tanh(pregain x), a flat clip at +-postgain; a negative
// shape folds that half back toward 0, a positive one lets it grow past the clip level. The
// quotient is evaluated in an overflow-free form and limited to +-4 (12 dB above the clip level),
// so no setting within the ranges turns a full-scale input into a blast or a NaN.
#include "platform/soundpipe/sp_base.hpp"

struct sp_dist {
    SPFLOAT pregain = 2.0f;
    SPFLOAT postgain = 0.5f;
    SPFLOAT shape1 = 0.0f;
    SPFLOAT shape2 = 0.0f;
};

int sp_dist_create(sp_dist** d);
int sp_dist_destroy(sp_dist** d);
int sp_dist_init(sp_data* sp, sp_dist* d);
int sp_dist_compute(sp_data* sp, sp_dist* d, SPFLOAT* in, SPFLOAT* out);
