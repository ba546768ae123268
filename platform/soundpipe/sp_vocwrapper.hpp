#pragma once
// Vocal tract: a glottal source (the Liljencrants-Fant pulse shape, with breath noise that grows
// as the voice slackens) feeding a waveguide tract of 44 tube sections with a 28-section nasal
// branch, after the published two-dimensional vocal-tract synthesis model. The tract runs at twice
// the sample rate and its shape follows the fields smoothly (it moves towards the target shape at
// a limited speed, as a tongue does), updated every 64 samples.
// Fields: `freq` glottal frequency in Hz; `pos` tongue position 0 (back) .. 1 (front); `diam`
// tongue diameter 0 (closed towards the palate) .. 1 (open); `tenseness` 0 (breathy) .. 1 (tense);
// `nasal` velum opening 0 (closed) .. 1 (open). Decided here: fields are held to those ranges
// (frequency to 1 Hz .. 0.45 * rate) and a field that is not a number keeps the last good value.
// Allocates nothing after init.
#include <array>

#include "platform/soundpipe/sp_base.hpp"

struct sp_vocwrapper {
    static constexpr int kTract = 44;
    static constexpr int kNose = 28;
    static constexpr int kBlock = 64;

    SPFLOAT freq = 160.0f;
    SPFLOAT pos = 0.5f;
    SPFLOAT diam = 1.0f;
    SPFLOAT tenseness = 0.6f;
    SPFLOAT nasal = 0.0f;

    // Glottis.
    double timeInWaveform = 0.0, waveformLength = 1.0 / 160.0;
    double oldFreq = 160.0, newFreq = 160.0, oldTenseness = 0.6, newTenseness = 0.6;
    double loudness = 0.88;  // tenseness^(1/4), remade with the tenseness
    double alpha = 0, E0 = 0, epsilon = 0, shift = 0, delta = 0, Te = 0, omega = 0;
    double aspirationLow = 0, aspirationBand = 0;  // band-pass filter of the breath noise
    // Tract.
    std::array<double, kTract> R{}, L{}, diameter{}, restDiameter{}, targetDiameter{}, A{};
    std::array<double, kTract + 1> reflection{}, newReflection{}, junctionR{}, junctionL{};
    std::array<double, kNose> noseR{}, noseL{}, noseDiameter{}, noseA{};
    std::array<double, kNose + 1> noseReflection{}, noseJunctionR{}, noseJunctionL{};
    double reflectionLeft = 0, reflectionRight = 0, reflectionNose = 0;
    double newReflectionLeft = 0, newReflectionRight = 0, newReflectionNose = 0;
    double velumTarget = 0.01;
    int counter = 0;  // sample within the current block
};

int sp_vocwrapper_create(sp_vocwrapper** p);
int sp_vocwrapper_destroy(sp_vocwrapper** p);
int sp_vocwrapper_init(sp_data* sp, sp_vocwrapper* p);
// `in` is unused (may be null).
int sp_vocwrapper_compute(sp_data* sp, sp_vocwrapper* p, SPFLOAT* in, SPFLOAT* out);
