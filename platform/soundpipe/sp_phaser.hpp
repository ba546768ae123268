#pragma once
// Stereo phaser: four second-order all-pass notch stages per channel. The first notch sweeps
// between `MinNotch1Freq` and `MaxNotch1Freq` Hz (on a logarithmic scale) driven by a sine LFO at
// `lfobpm` cycles per minute, the right channel's LFO a quarter cycle ahead of the left's; each
// further notch sits `NotchFreq` times above the previous one, and each is `Notch_width` Hz wide.
// `feedback_gain` (0..1) feeds the chain's output back into its input (scaled to at most 0.9, so
// the loop stays stable at full feedback). The output is dry * (1 - depth/2) + phased * depth/2,
// with the phased part negated when `invert` >= 0.5; `VibratoMode` >= 0.5 outputs only the
// phased signal (pitch wobble instead of notches). `level` is the output gain in dB (0 after
// init). Inputs are taken up, and the notches moved, every 16 samples.
#include "platform/soundpipe/sp_filter_util.hpp"

struct sp_phaser {
    SPFLOAT MaxNotch1Freq = 800.0f;
    SPFLOAT MinNotch1Freq = 100.0f;
    SPFLOAT Notch_width = 1000.0f;
    SPFLOAT NotchFreq = 1.5f;
    SPFLOAT VibratoMode = 1.0f;
    SPFLOAT depth = 1.0f;
    SPFLOAT feedback_gain = 0.0f;
    SPFLOAT invert = 0.0f;
    SPFLOAT level = 0.0f;
    SPFLOAT lfobpm = 30.0f;
    // Internal state.
    // Per stage and channel: all-pass (a2 + a1 z^-1 + z^-2) / (1 + a1 z^-1 + a2 z^-2) and its
    // two states. Channels sit side by side so both run through a stage together.
    double a1[4][2] = {}, a2[4][2] = {};
    double z1[4][2] = {}, z2[4][2] = {};
    double fbState[2] = {0, 0};
    int sr = 44100;
    double lfoPhase = 0.0;  // cycles, 0..1
    int countdown = 0;      // samples until the next notch refresh
    SPFLOAT levelSeen = 0.0f;
    double gain = 1.0, dry = 0.0, wet = 1.0, fb = 0.0;  // taken up at each refresh
    // The sweep's range and the pole radius, remade only when their fields change.
    SPFLOAT minSeen = SP_UNSET, maxSeen = SP_UNSET, widthSeen = SP_UNSET;
    double lo = 100.0, span = 0.0, radius = 0.0;
    // What the last refresh moves the notches by, for when a frame first needs them.
    double notchRatio = 1.5, notchPhase = 0.0;
    bool notchesPlaced = true;
};

int sp_phaser_create(sp_phaser** p);
int sp_phaser_destroy(sp_phaser** p);
int sp_phaser_init(sp_data* sp, sp_phaser* p);
int sp_phaser_compute(sp_data* sp, sp_phaser* p, SPFLOAT* inL, SPFLOAT* inR, SPFLOAT* outL, SPFLOAT* outR);
// The next n frames, as n calls of sp_phaser_compute would give them (outputs may be the inputs).
int sp_phaser_compute_block(sp_data* sp, sp_phaser* p, const SPFLOAT* inL, const SPFLOAT* inR, SPFLOAT* outL,
                            SPFLOAT* outR, std::size_t n);
