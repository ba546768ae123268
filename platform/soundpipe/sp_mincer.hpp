#pragma once
// Phase-locked vocoder over a table (an audio file held in memory): plays the table at a position
// `time` in seconds that the caller moves as it likes, so speed and pitch are independent; a
// position held still freezes the sound there. Every hop of wtsize / 4 samples it takes two
// Hann-windowed grains, one at the position and one a hop earlier, read at `pitch` times the
// table's speed (so 2 is an octave up), and gives each bin the first grain's magnitude with the
// phase the previous output frame reached, advanced by the grains' phase difference; phases are
// locked to their neighbours' (the previous frame's bin less its two neighbours), which keeps
// partials coherent. Output lags its position by one grain. `amp` scales it.
// Decided here: positions wrap around the table; a missing or empty table, or a window below 16
// points, plays silence. init allocates the grains and makes the FFT plans under the process's
// planner lock; compute allocates nothing.
#include "platform/soundpipe/sp_base.hpp"

struct sp_mincer {
    SPFLOAT time = 0.0f;
    SPFLOAT amp = 1.0f;
    SPFLOAT pitch = 1.0f;
    // Internal state.
    sp_ftbl* ft = nullptr;
    int size = 0;  // window size, a power of two; 0 until a good init
    int hop = 0;
    int outPos = 0;
    bool first = true;
    float* window = nullptr;
    float* grain = nullptr;  // time-domain work buffer
    float* ola = nullptr;    // overlap-add accumulator, `size` long
    void* current = nullptr;  // spectra (fftwf_complex[size / 2 + 1])
    void* earlier = nullptr;
    void* previous = nullptr;  // last output spectrum
    void* output = nullptr;
    void* forward = nullptr;  // plans
    void* inverse = nullptr;
};

int sp_mincer_create(sp_mincer** p);
int sp_mincer_destroy(sp_mincer** p);
// wtsize is rounded up to a power of two. A repeated init releases the earlier one's buffers.
int sp_mincer_init(sp_data* sp, sp_mincer* p, sp_ftbl* ft, int wtsize);
// `in` is unused (may be null).
int sp_mincer_compute(sp_data* sp, sp_mincer* p, SPFLOAT* in, SPFLOAT* out);
