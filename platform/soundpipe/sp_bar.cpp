#include "platform/soundpipe/sp_bar.hpp"

#include <cmath>

#include "platform/soundpipe/sp_dsp_util.hpp"

namespace {
constexpr int kGhost = 2;
// Scales the pick-up's velocity so that a strike of 500 peaks near 0.5.
constexpr double kOutputGain = 120.0;

int condition(SPFLOAT v) {
    if (!std::isfinite(v)) return 1;
    return static_cast<int>(sp_clamp(std::lround(v), 1L, 3L));
}

// Fills the ghost points of one end from its boundary condition; `step` is +1 at the left end
// (ghosts below index kGhost) and -1 at the right.
void ghosts(std::vector<double>& u, int end, int step, int bc) {
    double& u0 = u[end];
    const double u1 = u[end + step], u2 = u[end + 2 * step];
    double& g1 = u[end - step];
    double& g2 = u[end - 2 * step];
    switch (bc) {
        case 1:  // clamped: no displacement, no slope
            u0 = 0.0;
            g1 = u1;
            g2 = u2;
            break;
        case 2:  // pivoting: no displacement, no bending moment
            u0 = 0.0;
            g1 = -u1;
            g2 = -u2;
            break;
        default:  // free: no bending moment, no shear
            g1 = 2.0 * u0 - u1;
            g2 = u2 - 2.0 * u1 + 2.0 * g1;
            break;
    }
}
}  // namespace

int sp_bar_create(sp_bar** p) { return sp_module_create(p); }

int sp_bar_destroy(sp_bar** p) { return sp_module_destroy(p); }

int sp_bar_init(sp_data* sp, sp_bar* p, SPFLOAT iK, SPFLOAT ib) {
    const double K = std::isfinite(iK) && iK > 0 ? static_cast<double>(iK) : 3.0;
    const double b = std::isfinite(ib) && ib >= 0 ? static_cast<double>(ib) : 0.0001;
    p->dt = 1.0 / sp_rate(sp);
    // The coarsest grid the scheme is stable on: dx^2 >= dt (b + sqrt(b^2 + 4 K^2)).
    const double dxMin = std::sqrt(p->dt * (b + std::sqrt(b * b + 4.0 * K * K)));
    p->N = std::max(4, static_cast<int>(1.0 / dxMin));
    const double dx = 1.0 / p->N;
    p->mu2 = std::pow(K * p->dt / (dx * dx), 2.0);
    p->nu = 2.0 * b * p->dt / (dx * dx);
    for (auto& v : p->u) v.assign(static_cast<std::size_t>(p->N + 1 + 2 * kGhost), 0.0);
    p->current = 1;
    p->scanPhase = 0.0;
    p->t30Seen = -1.0f;
    return SP_OK;
}

int sp_bar_compute(sp_data*, sp_bar* p, SPFLOAT* trig, SPFLOAT* out) {
    if (p->N <= 0) {
        *out = 0.0f;
        return SP_OK;
    }
    const int N = p->N;
    std::vector<double>& u = p->u[p->current];
    std::vector<double>& prev = p->u[(p->current + 1) % 3];
    std::vector<double>& next = p->u[(p->current + 2) % 3];
    if (p->T30 != p->t30Seen) {
        p->t30Seen = p->T30;
        // Amplitude falls by 30 dB over T30: each step scales it by sqrt((1 - s) / (1 + s)).
        const double t30 = std::isfinite(p->T30) ? static_cast<double>(p->T30) : 3.0;
        const double r2 = t30 > 0 ? std::pow(10.0, -3.0 * p->dt / t30) : 0.0;
        p->loss = (1.0 - r2) / (1.0 + r2);
    }
    if (trig && *trig != 0.0f) {
        // A velocity profile: the previous displacement is set back against the current one.
        const double centre = sp_clamp(std::isfinite(p->pos) ? static_cast<double>(p->pos) : 0.2, 0.0, 1.0);
        const double half = std::max(0.5 * (std::isfinite(p->wid) ? static_cast<double>(p->wid) : 0.05), 0.5 / N);
        const double v = std::isfinite(p->vel) ? sp_clamp(static_cast<double>(p->vel), 0.0, 1000.0) : 0.0;
        for (int i = 0; i <= N; ++i) {
            const double d = std::fabs(static_cast<double>(i) / N - centre);
            if (d < half) prev[i + kGhost] -= p->dt * v * 0.5 * (1.0 + std::cos(SP_PI * d / half));
        }
    }
    const int bcL = condition(p->bcL), bcR = condition(p->bcR);
    ghosts(u, kGhost, 1, bcL);
    ghosts(u, N + kGhost, -1, bcR);
    ghosts(prev, kGhost, 1, bcL);
    ghosts(prev, N + kGhost, -1, bcR);
    const double s = p->loss, mu2 = p->mu2, nu = p->nu;
    const double norm = 1.0 / (1.0 + s);
    for (int i = kGhost; i <= N + kGhost; ++i) {
        const double d4 = u[i - 2] - 4.0 * u[i - 1] + 6.0 * u[i] - 4.0 * u[i + 1] + u[i + 2];
        const double d2 = u[i - 1] - 2.0 * u[i] + u[i + 1];
        const double d2p = prev[i - 1] - 2.0 * prev[i] + prev[i + 1];
        next[i] = sp_flush((2.0 * u[i] - (1.0 - s) * prev[i] - mu2 * d4 + nu * (d2 - d2p)) * norm);
    }
    if (bcL != 3) next[kGhost] = 0.0;
    if (bcR != 3) next[N + kGhost] = 0.0;
    // The pick-up, between grid points.
    const double x = 0.5 + 0.3 * std::cos(2.0 * SP_PI * p->scanPhase);
    const double at = x * N;
    const int k = std::min(static_cast<int>(at), N - 1);
    const double f = at - k;
    const double velocityNow = (next[k + kGhost] - u[k + kGhost]) * (1.0 - f) + (next[k + 1 + kGhost] - u[k + 1 + kGhost]) * f;
    *out = static_cast<SPFLOAT>(velocityNow * kOutputGain);
    const double scan = std::isfinite(p->scan) ? static_cast<double>(p->scan) : 0.0;
    p->scanPhase += scan * p->dt;
    p->scanPhase -= std::floor(p->scanPhase);
    p->current = (p->current + 2) % 3;
    return SP_OK;
}
