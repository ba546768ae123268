#pragma once
// Costello's stereo reverb: a feedback delay network of eight delay lines (43..93 ms) joined by a
// lossless scattering junction (each line receives a quarter of the sum of all line outputs minus
// its own output, an orthogonal mix). Each line's length wanders by about a millisecond along
// random line segments, which keeps the tail free of metallic ringing. `feedback` (0..1) is the
// gain per pass, so the decay time grows with it, very long near 1 (held below 0.999 so the tail
// always ends); a one-pole low-pass at `lpfreq` Hz in every line damps the highs. The left input
// feeds the even lines and the right input the odd ones; each output is the sum of its four lines.
#include <cstdint>
#include <vector>

#include "platform/soundpipe/sp_base.hpp"

struct sp_revsc {
    SPFLOAT feedback = 0.97f;
    SPFLOAT lpfreq = 10000.0f;
    // Internal state, one slot per line. The lines share one memory, all of the same
    // power-of-two length and interleaved (sample k of line i at k * 8 + i), so one write index
    // serves them all and a frame's writes are one contiguous block.
    std::vector<SPFLOAT> mem;
    std::size_t len = 0;       // samples per line
    std::size_t mask = 0;      // len - 1
    std::size_t w = 0;         // next index to write
    std::size_t quietWrites = 0;  // frames since a line was last written anything but zero (at most len)
    SPFLOAT delay[8] = {};     // current length, samples
    SPFLOAT step[8] = {};      // length change per sample along the current segment
    SPFLOAT state[8] = {};     // filtered line outputs
    double base[8] = {};       // mean length, samples
    double depth[8] = {};      // wander around it, samples
    int segment[8] = {};       // samples per random segment
    int left[8] = {};          // samples until the next segment
    std::uint32_t seed[8] = {};
    int sr = 44100;
    SPFLOAT lpSeen = -1.0f;
    SPFLOAT damp = 0.0f;  // one-pole pole
};

int sp_revsc_create(sp_revsc** r);
int sp_revsc_destroy(sp_revsc** r);
int sp_revsc_init(sp_data* sp, sp_revsc* r);
int sp_revsc_compute(sp_data* sp, sp_revsc* r, SPFLOAT* inL, SPFLOAT* inR, SPFLOAT* outL, SPFLOAT* outR);
// The next n frames, as n calls of sp_revsc_compute would give them (outputs may be the inputs).
int sp_revsc_compute_block(sp_data* sp, sp_revsc* r, const SPFLOAT* inL, const SPFLOAT* inR, SPFLOAT* outL,
                           SPFLOAT* outR, std::size_t n);
