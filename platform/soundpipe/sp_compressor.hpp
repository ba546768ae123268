#pragma once
// Feed-forward compressor. A peak follower (rising with `atk`, falling with `rel` seconds as its
// time constants) measures the input level; above `thresh` dB every dB of level gives 1/`ratio`
// dB of output, so the gain drops by (level - thresh)(1 - 1/ratio) dB. A ratio below 1 expands
// the level above the threshold instead, with the boost held to +24 dB so the output cannot run
// away; a ratio of 0 or less acts as 1.
#include "platform/soundpipe/sp_base.hpp"

struct sp_compressor {
    SPFLOAT ratio = 1.0f;
    SPFLOAT thresh = 0.0f;
    SPFLOAT atk = 0.1f;
    SPFLOAT rel = 0.1f;
    // Internal state.
    int sr = 44100;
    double env = 0.0;
    SPFLOAT atkSeen = -1.0f, relSeen = -1.0f;
    double atkPole = 0.0, relPole = 0.0;
};

int sp_compressor_create(sp_compressor** c);
int sp_compressor_destroy(sp_compressor** c);
int sp_compressor_init(sp_data* sp, sp_compressor* c);
int sp_compressor_compute(sp_data* sp, sp_compressor* c, SPFLOAT* in, SPFLOAT* out);
