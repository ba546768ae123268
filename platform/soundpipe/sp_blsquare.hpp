#pragma once
// Band-limited pulse oscillator: the difference of two band-limited sawtooths a `width` of a cycle
// apart, so the pulse is high for `width` of each cycle, and no partial lies above half the rate.
// The sawtooths are read from tables holding only the harmonics that fit below half the rate
// (four tables per octave, built once per sample rate and shared by every module); a table is
// chosen for the frequency in force, so the highest partial lies between 0.84 and 1 times half
// the rate. Decided here: the pulse carries no DC (its levels are 2 - 2w and -2w, ±1 at width
// 0.5, times `amp`), so widths of 0 and 1 are silent instead of a constant; widths are held to
// 0..1 and a width that is not a number counts as 0.5. Frequencies at or above half the rate are
// silent; negative frequencies run the cycle backwards.
#include <memory>

#include "platform/soundpipe/sp_base.hpp"

struct sp_blsquare_tables;

struct sp_blsquare {
    SPFLOAT freq = 440.0f;
    SPFLOAT amp = 0.5f;
    SPFLOAT width = 0.5f;
    std::shared_ptr<const sp_blsquare_tables> tables;
    double phase = 0.0;
    // The table chosen for a frequency, remade only when the frequency changes.
    SPFLOAT freqSeen = -1.0f;
    int level = -1;  // -1: silent
};

int sp_blsquare_create(sp_blsquare** p);
int sp_blsquare_destroy(sp_blsquare** p);
// Builds the shared tables for the context's rate when no module has yet (allocates here only).
int sp_blsquare_init(sp_data* sp, sp_blsquare* p);
// `in` is unused (may be null).
int sp_blsquare_compute(sp_data* sp, sp_blsquare* p, SPFLOAT* in, SPFLOAT* out);

// The shared sawtooth tables, for the other band-limited oscillators: the tables of a rate, the
// level for a frequency (-1: silent), and the falling sawtooth (1 to -1) of a level at a phase.
std::shared_ptr<const sp_blsquare_tables> sp_bl_tables(int sr);
int sp_bl_level(const sp_blsquare_tables* t, SPFLOAT freq);
double sp_bl_saw(const sp_blsquare_tables* t, int level, double phase);
std::size_t sp_bl_levels(const sp_blsquare_tables* t);
