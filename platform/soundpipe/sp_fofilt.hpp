#pragma once
// Formant filter: each input impulse starts a grain sin(2 pi freq t) (e^(-t/dec) - e^(-t/atk)),
// the difference of two decaying resonators, so the grain rises over about `atk` seconds and dies
// over `dec`. Scaled to unity gain at `freq`. Equal times would cancel; they are kept a hair apart.
#include "platform/soundpipe/sp_filter_util.hpp"

struct sp_fofilt {
    SPFLOAT freq = 1000;   // centre in Hz
    SPFLOAT atk = 0.007f;  // attack time constant in seconds
    SPFLOAT dec = 0.04f;   // decay time constant in seconds

    // Internal: sample rate, the field values the coefficients were made for, the two resonators
    // and the output scale.
    double sr = 44100;
    SPFLOAT lfreq = SP_UNSET, latk = SP_UNSET, ldec = SP_UNSET;
    sp_biquad decay, attack;
    double scale = 1.0;
};

int sp_fofilt_create(sp_fofilt** p);
int sp_fofilt_init(sp_data* sp, sp_fofilt* p);
int sp_fofilt_compute(sp_data* sp, sp_fofilt* p, SPFLOAT* in, SPFLOAT* out);
int sp_fofilt_destroy(sp_fofilt** p);
