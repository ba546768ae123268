#pragma once
// Moog transistor-ladder low-pass: four one-pole stages at `freq` (24 dB per octave) with
// resonance fed back from the last stage through a tanh, solved without a unit delay in the loop
// (Zavalishin's topology-preserving form) so the resonance stays at `freq` over the whole range.
// Loop gain is 4 * `res`: from `res` 1 on the filter self-oscillates at `freq`, settling at a
// finite level up to `res` 2. Like the original, the passband drops as resonance rises
// (1 / (1 + 4 res) at DC).
#include "platform/soundpipe/sp_filter_util.hpp"

struct sp_moogladder {
    SPFLOAT freq = 1000;  // cut-off in Hz
    SPFLOAT res = 0.5f;   // resonance 0..2

    // Internal: sample rate, the field value the stages were tuned for, the ladder.
    double sr = 44100;
    SPFLOAT lfreq = SP_UNSET;
    sp_ladder<4> ladder;
};

int sp_moogladder_create(sp_moogladder** p);
int sp_moogladder_init(sp_data* sp, sp_moogladder* p);
int sp_moogladder_compute(sp_data* sp, sp_moogladder* p, SPFLOAT* in, SPFLOAT* out);
int sp_moogladder_destroy(sp_moogladder** p);
