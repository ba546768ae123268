#pragma once
// FM oscillator after the classic two-operator design: a modulator at freq * mod and a carrier at
// freq * car both read one table (a sine, usually); the carrier's frequency swings by
// indx * freq * mod, so `indx` is the peak deviation over the modulator frequency and, with a sine
// table, the sidebands at carrier +- k * modulator follow the Bessel functions J_k(indx).
// Linear interpolation between points; a missing or empty table plays silence.
#include "platform/soundpipe/sp_base.hpp"

struct sp_fosc {
    SPFLOAT freq = 440.0f;
    SPFLOAT amp = 0.4f;
    SPFLOAT car = 1.0f;
    SPFLOAT mod = 1.0f;
    SPFLOAT indx = 1.0f;
    sp_ftbl* ft = nullptr;
    double carrierPhase = 0.0;    // 0..1
    double modulatorPhase = 0.0;  // 0..1
};

int sp_fosc_create(sp_fosc** p);
int sp_fosc_destroy(sp_fosc** p);
int sp_fosc_init(sp_data* sp, sp_fosc* p, sp_ftbl* ft);
// `in` is unused (may be null).
int sp_fosc_compute(sp_data* sp, sp_fosc* p, SPFLOAT* in, SPFLOAT* out);
