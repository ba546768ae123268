#pragma once
// Auto-wah: an envelope follower (10 ms attack, 100 ms release) opens a resonant band-pass
// (Q 4, unit gain at its centre) from 350 Hz up to 2200 Hz. `wah` (0..1) is the pedal position
// when the input is silent; the input's envelope pushes the pedal the rest of the way, fully open
// once it reaches `level` (0..1, the sensitivity: smaller opens with quieter playing). `mix` is
// the wet share in percent (0 dry .. 100 wet).
#include "platform/soundpipe/sp_base.hpp"

struct sp_autowah {
    SPFLOAT wah = 0.0f;
    SPFLOAT mix = 100.0f;
    SPFLOAT level = 0.1f;
    // Internal state.
    int sr = 44100;
    double env = 0.0;
    double attack = 0.0, release = 0.0;  // follower poles
    double s1 = 0.0, s2 = 0.0;           // filter integrators
};

int sp_autowah_create(sp_autowah** a);
int sp_autowah_destroy(sp_autowah** a);
int sp_autowah_init(sp_data* sp, sp_autowah* a);
int sp_autowah_compute(sp_data* sp, sp_autowah* a, SPFLOAT* in, SPFLOAT* out);
