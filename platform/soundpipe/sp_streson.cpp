/*
 * Rings at a chosen pitch by sending each output back through a delay line, an average and an
 * all-pass. Compute retunes the loop only when `freq` has changed.
 */
#include "platform/soundpipe/sp_streson.hpp"

namespace {
constexpr double kLowest = 12.0;
}

int sp_streson_create(sp_streson** p) { return sp_module_create(p); }
int sp_streson_destroy(sp_streson** p) { return sp_module_destroy(p); }

int sp_streson_init(sp_data* sp, sp_streson* p) {
    if (!p) return SP_NOT_OK;
    *p = sp_streson{};
    // The reset above also restores the default `freq` and `fdbgain`, so set them after init.
    p->sr = sp_rate(sp);
    p->line.assign(std::size_t(p->sr / kLowest) + 2, 0.0);
    return SP_OK;
}

static void tune(sp_streson* p) {
    // Loop delay = whole samples + 1/2 (average) + d (all-pass), with d kept in [0.5, 1.5) where
    // the all-pass delay is flattest; a period below 2 samples cannot be tuned and is clamped.
    const double period = p->sr / sp_clampd(p->freq, kLowest, p->sr / 2.0);
    // At 44100 Hz, freq 100 has a period of 441: whole is 440, d is 0.5 and apc is 1/3.
    const double whole = std::floor(period - 1.0);
    const double d = period - 0.5 - whole;
    p->delay = std::size_t(std::min(whole, double(p->line.size() - 1)));
    p->apc = (1.0 - d) / (1.0 + d);
}

int sp_streson_compute(sp_data*, sp_streson* p, SPFLOAT* in, SPFLOAT* out) {
    if (sp_changed(p->freq, p->lfreq)) tune(p);
    const std::size_t n = p->line.size();
    // Adding n before subtracting keeps the unsigned index from wrapping below zero, as tune holds
    // delay below n.
    const double back = p->line[(p->pos + n - p->delay) % n];
    const double avg = 0.5 * (back + p->avg1);
    p->avg1 = back;
    const double ap = p->apc * avg + p->ap1 - p->apc * p->apy1;
    p->ap1 = avg;
    p->apy1 = sp_flush(ap);
    const double y = sp_flush(*in + sp_clampd(p->fdbgain, 0.0, 0.9999) * p->apy1);
    p->line[p->pos] = y;
    p->pos = (p->pos + 1) % n;
    *out = SPFLOAT(y);
    return SP_OK;
}
