/*
 * Runs a noise-filled delay line as a loop: each call reads one period back, averages with the
 * previous reading, writes the result back and outputs it without its DC. Init sizes the line and
 * must come before any sound.
 */
#include "platform/soundpipe/sp_pluck.hpp"

#include "platform/soundpipe/sp_noise.hpp"

int sp_pluck_create(sp_pluck** p) { return sp_module_create(p); }

int sp_pluck_destroy(sp_pluck** p) { return sp_module_destroy(p); }

int sp_pluck_init(sp_data* sp, sp_pluck* p, SPFLOAT ifreq) {
    // The floor of 1 Hz also bounds the buffer. At 44100 Hz, 110 Hz needs 401 + 2 samples.
    p->ifreq = std::isfinite(ifreq) && ifreq >= 1.0f ? ifreq : 110.0f;
    p->freq = p->ifreq;
    p->amp = 0.5f;
    p->last = p->dcIn = p->dcOut = 0.0f;
    p->line.alloc(static_cast<std::size_t>(std::ceil(sp_rate(sp) / p->ifreq)) + 2);
    return SP_OK;
}

int sp_pluck_compute(sp_data* sp, sp_pluck* p, SPFLOAT* trig, SPFLOAT* out) {
    if (p->line.buf.empty()) {
        *out = 0.0f;
        return SP_OK;
    }
    if (trig && *trig != 0.0f) {
        for (auto& v : p->line.buf) v = sp_noise_sample(sp);
        p->last = 0.0f;
    }
    double f = p->freq;
    // Zero must be replaced before the octave loop, since doubling it would never end.
    if (!(f > 0.0) || !std::isfinite(f)) f = p->ifreq;
    while (f < p->ifreq) f *= 2.0;
    // The average adds half a sample to the loop.
    const double delay = sp_rate(sp) / f - 0.5;
    const SPFLOAT y = p->line.read_linear(delay);
    const SPFLOAT averaged = 0.5f * (y + p->last);
    p->last = y;
    p->line.write(sp_flush(averaged));
    const SPFLOAT blocked = averaged - p->dcIn + 0.995f * p->dcOut;
    p->dcIn = averaged;
    p->dcOut = sp_flush(blocked);
    *out = p->amp * blocked;
    return SP_OK;
}
