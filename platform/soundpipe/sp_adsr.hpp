#pragma once
// Gate-driven ADSR envelope. A rising gate (> 0) starts the attack: a straight rise from the
// current level to 1 in `atk` seconds. The decay then falls exponentially toward `sus`, covering
// 99.9 % (-60 dB) of the distance in `dec` seconds; the level holds at `sus` while the gate stays
// up. A falling gate starts the release, an exponential fall by 60 dB in `rel` seconds, flushed
// to exactly 0 below 1e-7. Zero or negative times make that stage instant. init allocates
// nothing (it may run for each new note).
#include "platform/soundpipe/sp_base.hpp"

struct sp_adsr {
    SPFLOAT atk = 0.1f;
    SPFLOAT dec = 0.1f;
    SPFLOAT sus = 0.5f;
    SPFLOAT rel = 0.3f;
    // Internal state.
    int sr = 44100;
    int stage = 0;  // 0 idle, 1 attack, 2 decay/sustain, 3 release
    double level = 0.0;
    SPFLOAT prevGate = 0.0f;
    SPFLOAT decSeen = -1.0f, relSeen = -1.0f;  // times the cached factors belong to
    double decK = 0.0, relK = 0.0;
};

int sp_adsr_create(sp_adsr** a);
int sp_adsr_destroy(sp_adsr** a);
int sp_adsr_init(sp_data* sp, sp_adsr* a);
// `in` is the gate; `out` the envelope level.
int sp_adsr_compute(sp_data* sp, sp_adsr* a, SPFLOAT* in, SPFLOAT* out);
