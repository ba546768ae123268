#pragma once
// Costello's stereo reverb: a feedback delay network of eight delay lines (43..93 ms) joined by a
// lossless scattering junction (each line receives a quarter of the sum of all line outputs minus
// its own output, an orthogonal mix). Each line's length wanders by about a millisecond along
// random line segments, which keeps the tail free of metallic ringing. `feedback` (0..1) is the
// gain per pass, so the decay time grows with it, very long near 1 (held below 0.999 so the tail
// always ends); a one-pole low-pass at `lpfreq` Hz in every line damps the highs. The left input
// feeds the even lines and the right input the odd ones; each output is the sum of its four lines.
#include "platform/soundpipe/sp_base.hpp"
#include "platform/soundpipe/sp_dsp_util.hpp"

struct sp_revsc {
    SPFLOAT feedback = 0.97f;
    SPFLOAT lpfreq = 10000.0f;
    // Internal state.
    struct Line {
        sp_delay_line mem;
        double base = 1;       // samples
        double depth = 0;      // samples of wander around the base
        int segment = 1;       // samples per random segment
        int left = 0;          // samples until the next segment
        double offset = 0;     // current wander
        double step = 0;       // wander change per sample
        std::uint32_t seed = 1;
        SPFLOAT state = 0;     // filtered line output
    };
    Line lines[8];
    int sr = 44100;
    SPFLOAT lpSeen = -1.0f;
    SPFLOAT damp = 0.0f;  // one-pole pole
};

int sp_revsc_create(sp_revsc** r);
int sp_revsc_destroy(sp_revsc** r);
int sp_revsc_init(sp_data* sp, sp_revsc* r);
int sp_revsc_compute(sp_data* sp, sp_revsc* r, SPFLOAT* inL, SPFLOAT* inR, SPFLOAT* outL, SPFLOAT* outR);
