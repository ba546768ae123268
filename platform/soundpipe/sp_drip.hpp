#pragma once
// Water drip after the stochastic particle model of shaken and dripping sounds: a trigger puts
// energy into the system and lets a first drop fall at once; the energy drains away at a rate set
// by `damp` (0..2; per sample the energy keeps 0.996 + 0.002 * damp of itself, so 2 never
// drains). While energy remains, drops fall at random, more of them for a higher `num_tubes` (the
// intensity); each drop excites one of three resonances (near `freq`, `freq1`, `freq2`),
// retuning it slightly and letting it glide up as a drop does. `shake_max` adds energy on every
// trigger (0: the strike's own energy only). The `dettack` given to init is the time after a
// strike at which all sound is stopped. Output is scaled by `amp` after a soft limit that keeps
// it inside -amp..amp. Decided here: drops fall at 40 * num_tubes a second at full energy, and
// each resonance rings about 25 ms. Allocates nothing after init.
#include "platform/soundpipe/sp_base.hpp"

struct sp_drip {
    SPFLOAT num_tubes = 10.0f;
    SPFLOAT amp = 0.3f;
    SPFLOAT damp = 0.2f;
    SPFLOAT shake_max = 0.0f;
    SPFLOAT freq = 450.0f;
    SPFLOAT freq1 = 600.0f;
    SPFLOAT freq2 = 750.0f;
    SPFLOAT dettack = 0.9f;
    // Internal state.
    double energy = 0.0;
    double level = 0.0;  // excitation level of the drop in progress
    long remaining = 0;  // samples until the sound is stopped
    double centre[3] = {};
    double gain[3] = {};
    double y1[3] = {}, y2[3] = {};
};

int sp_drip_create(sp_drip** p);
int sp_drip_destroy(sp_drip** p);
int sp_drip_init(sp_data* sp, sp_drip* p, SPFLOAT dettack);
int sp_drip_compute(sp_data* sp, sp_drip* p, SPFLOAT* trig, SPFLOAT* out);
