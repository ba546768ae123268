#pragma once
// Balance: scales a signal so its RMS level follows a comparator's. Both mean squares come from
// first-order low-passes of the squared inputs with their half-power point at `ihp` Hz (10 by
// default; read at every compute); the gain is sqrt(comparator / signal).
#include "platform/soundpipe/sp_base.hpp"

struct sp_bal {
    SPFLOAT ihp = 10.0f;
    // Internal state.
    int sr = 44100;
    SPFLOAT ihpSeen = -1.0f;
    double c1 = 0.0, c2 = 0.0;  // input and feedback coefficients of the mean-square filters
    double sigMs = 0.0, compMs = 0.0;
};

int sp_bal_create(sp_bal** b);
int sp_bal_destroy(sp_bal** b);
int sp_bal_init(sp_data* sp, sp_bal* b);
int sp_bal_compute(sp_data* sp, sp_bal* b, SPFLOAT* sig, SPFLOAT* comp, SPFLOAT* out);
