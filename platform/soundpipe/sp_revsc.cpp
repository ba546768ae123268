#include "platform/soundpipe/sp_revsc.hpp"

#include <cmath>

namespace {
// Per line: length (ms), wander depth (ms), wander rate (segments per second).
constexpr double kLines[8][3] = {
    {42.7, 0.60, 3.10}, {51.3, 1.10, 2.35}, {59.9, 1.70, 1.11}, {67.1, 0.65, 3.97},
    {73.7, 1.00, 2.34}, {79.3, 1.15, 1.90}, {86.9, 1.60, 0.89}, {93.1, 0.70, 3.22},
};

double nextRandom(std::uint32_t& seed) {  // uniform in -1..1
    seed = seed * 1664525u + 1013904223u;
    return static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
}

void startSegment(sp_revsc::Line& l) {
    double target = l.depth * nextRandom(l.seed);
    l.step = (target - l.offset) / l.segment;
    l.left = l.segment;
}
}  // namespace

int sp_revsc_create(sp_revsc** r) {
    *r = new sp_revsc;
    return SP_OK;
}

int sp_revsc_destroy(sp_revsc** r) {
    if (!r || !*r) return SP_NOT_OK;
    delete *r;
    *r = nullptr;
    return SP_OK;
}

int sp_revsc_init(sp_data* sp, sp_revsc* r) {
    r->sr = sp->sr > 0 ? sp->sr : 44100;
    r->feedback = 0.97f;
    r->lpfreq = 10000.0f;
    r->lpSeen = -1.0f;
    for (int i = 0; i < 8; ++i) {
        auto& l = r->lines[i];
        l.base = kLines[i][0] * 0.001 * r->sr;
        l.depth = kLines[i][1] * 0.001 * r->sr;
        l.segment = static_cast<int>(std::fmax(1.0, r->sr / kLines[i][2]));
        l.mem.alloc(static_cast<std::size_t>(l.base + l.depth) + 2);
        l.offset = 0;
        l.seed = 0x9e3779b9u * static_cast<std::uint32_t>(i + 1);
        l.state = 0;
        startSegment(l);
    }
    return SP_OK;
}

int sp_revsc_compute(sp_data*, sp_revsc* r, SPFLOAT* inL, SPFLOAT* inR, SPFLOAT* outL, SPFLOAT* outR) {
    if (r->lpfreq != r->lpSeen) {
        r->lpSeen = r->lpfreq;
        double f = std::isfinite(r->lpfreq) && r->lpfreq > 0 ? r->lpfreq : 10000.0;
        r->damp = static_cast<SPFLOAT>(sp_onepole_coef(f, r->sr));
    }
    const SPFLOAT fb = std::isfinite(r->feedback) ? sp_clamp(r->feedback, 0.0f, 0.999f) : 0.0f;
    const SPFLOAT damp = r->damp;
    const SPFLOAT xl = std::isfinite(*inL) ? *inL : 0.0f;
    const SPFLOAT xr = std::isfinite(*inR) ? *inR : 0.0f;

    SPFLOAT junction = 0.0f;
    for (const auto& l : r->lines) junction += l.state;
    junction *= 0.25f;

    SPFLOAT sumL = 0.0f, sumR = 0.0f;
    for (int i = 0; i < 8; ++i) {
        auto& l = r->lines[i];
        SPFLOAT y = l.mem.read_linear(l.base + l.offset);
        l.mem.write(junction + ((i & 1) ? xr : xl) - l.state);
        l.state = sp_flush(fb * y + damp * (l.state - fb * y));
        if (--l.left <= 0) startSegment(l);
        l.offset += l.step;
        if (i & 1) sumR += l.state; else sumL += l.state;
    }
    *outL = 0.35f * sumL;
    *outR = 0.35f * sumR;
    return SP_OK;
}
