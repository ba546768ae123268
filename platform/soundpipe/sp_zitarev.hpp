#pragma once
// Stereo reverb after Fons Adriaensen's Zita design: after a pre-delay of `in_delay` ms
// (0..200), eight lines (each an all-pass diffuser followed by a delay, 125..257 ms loops) are
// mixed through an orthogonal 8x8 Hadamard matrix. In each line the signal is split at `lf_x` Hz
// by a first-order crossover and the two bands get the gains that make them fall by 60 dB in
// `rt60_low` and `rt60_mid` seconds; a one-pole low-pass then damps the highs so that at
// `hf_damping` Hz the decay time is half the mid-band one. The wet stereo signal passes two
// peaking equalisers (`eq1_freq` / `eq1_level` dB and `eq2_freq` / `eq2_level` dB) and is mixed
// with the dry input by `mix` (0 dry .. 1 wet); `level` is the output gain in dB (0 after init).
#include "platform/soundpipe/sp_base.hpp"
#include "platform/soundpipe/sp_dsp_util.hpp"
#include "platform/soundpipe/sp_pareq.hpp"

struct sp_zitarev {
    SPFLOAT in_delay = 60.0f;
    SPFLOAT lf_x = 200.0f;
    SPFLOAT rt60_low = 3.0f;
    SPFLOAT rt60_mid = 2.0f;
    SPFLOAT hf_damping = 6000.0f;
    SPFLOAT eq1_freq = 315.0f;
    SPFLOAT eq1_level = 0.0f;
    SPFLOAT eq2_freq = 1500.0f;
    SPFLOAT eq2_level = 0.0f;
    SPFLOAT mix = 1.0f;
    SPFLOAT level = 0.0f;
    // Internal state.
    struct Line {
        sp_delay_line diffuser;
        std::size_t diffLen = 1;
        SPFLOAT diffGain = 0.6f;
        sp_delay_line mem;
        std::size_t len = 1;
        double loopSeconds = 0.1;
        SPFLOAT gLow = 0, gMid = 0, xoverPole = 0, dampPole = 0;
        SPFLOAT xoverState = 0, dampState = 0;
        SPFLOAT out = 0;
    };
    Line lines[8];
    sp_delay_line predelay[2];
    sp_pareq eq1[2], eq2[2];  // peaking sections, per channel
    int sr = 44100;
    SPFLOAT seen[8] = {-1e30f, -1e30f, -1e30f, -1e30f, -1e30f, -1e30f, -1e30f, -1e30f};  // inputs last applied
    SPFLOAT gain = 1.0f;
    SPFLOAT levelSeen = 0.0f;
};

int sp_zitarev_create(sp_zitarev** z);
int sp_zitarev_destroy(sp_zitarev** z);
int sp_zitarev_init(sp_data* sp, sp_zitarev* z);
int sp_zitarev_compute(sp_data* sp, sp_zitarev* z, SPFLOAT* inL, SPFLOAT* inR, SPFLOAT* outL, SPFLOAT* outR);
