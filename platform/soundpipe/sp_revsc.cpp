#include "platform/soundpipe/sp_revsc.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/soundpipe/sp_dsp_util.hpp"

// The per-line loops are short and fixed; unrolled they run the lines side by side.
#if defined(__GNUC__) && !defined(__clang__)
#define SP_UNROLL8 _Pragma("GCC unroll 8")
#else
#define SP_UNROLL8
#endif

namespace {
// Four lines side by side (GCC and Clang vector extensions: SSE on x86, NEON on ARM).
typedef float v4 __attribute__((vector_size(16)));
typedef int v4i __attribute__((vector_size(16)));

// Per line: length (ms), wander depth (ms), wander rate (segments per second).
constexpr double kLines[8][3] = {
    {42.7, 0.60, 3.10}, {51.3, 1.10, 2.35}, {59.9, 1.70, 1.11}, {67.1, 0.65, 3.97},
    {73.7, 1.00, 2.34}, {79.3, 1.15, 1.90}, {86.9, 1.60, 0.89}, {93.1, 0.70, 3.22},
};

bool isZero(v4 v) {
    const v4i nonzero = v != 0.0f;
    return (nonzero[0] | nonzero[1] | nonzero[2] | nonzero[3]) == 0;
}

double nextRandom(std::uint32_t& seed) {  // uniform in -1..1
    seed = seed * 1664525u + 1013904223u;
    return static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
}

void startSegment(sp_revsc* r, int i) {
    double target = r->base[i] + r->depth[i] * nextRandom(r->seed[i]);
    r->step[i] = static_cast<SPFLOAT>((target - r->delay[i]) / r->segment[i]);
    r->left[i] = r->segment[i];
}
}  // namespace

int sp_revsc_create(sp_revsc** r) { return sp_module_create(r); }

int sp_revsc_destroy(sp_revsc** r) { return sp_module_destroy(r); }

int sp_revsc_init(sp_data* sp, sp_revsc* r) {
    *r = sp_revsc{};
    r->sr = sp->sr > 0 ? sp->sr : 44100;
    std::size_t longest = 0;
    for (int i = 0; i < 8; ++i) {
        r->depth[i] = kLines[i][1] * 0.001 * r->sr;
        r->base[i] = std::fmax(kLines[i][0] * 0.001 * r->sr, r->depth[i] + 1.0);  // floor only matters at absurd rates
        r->segment[i] = static_cast<int>(std::fmax(1.0, r->sr / kLines[i][2]));
        r->delay[i] = static_cast<SPFLOAT>(r->base[i]);
        r->seed[i] = 0x9e3779b9u * static_cast<std::uint32_t>(i + 1);
        longest = std::max(longest, static_cast<std::size_t>(r->base[i] + r->depth[i]) + 2);
        startSegment(r, i);
    }
    std::size_t frames = 4;
    while (frames < longest + 4) frames <<= 1;
    r->mem.assign(frames * 8, 0.0f);
    r->len = frames;
    r->mask = frames - 1;
    r->quietWrites = frames;
    return SP_OK;
}

int sp_revsc_compute(sp_data* sp, sp_revsc* r, SPFLOAT* inL, SPFLOAT* inR, SPFLOAT* outL, SPFLOAT* outR) {
    return sp_revsc_compute_block(sp, r, inL, inR, outL, outR, 1);
}

int sp_revsc_compute_block(sp_data*, sp_revsc* r, const SPFLOAT* inL, const SPFLOAT* inR, SPFLOAT* outL,
                           SPFLOAT* outR, std::size_t n) {
    if (r->lpfreq != r->lpSeen) {
        r->lpSeen = r->lpfreq;
        double f = std::isfinite(r->lpfreq) && r->lpfreq > 0 ? r->lpfreq : 10000.0;
        r->damp = static_cast<SPFLOAT>(sp_onepole_coef(f, r->sr));
    }
    const SPFLOAT fb = std::isfinite(r->feedback) ? sp_clamp(r->feedback, 0.0f, 0.999f) : 0.0f;
    const SPFLOAT damp = r->damp;
    SPFLOAT* mem = r->mem.data();
    const std::size_t mask = r->mask;
    std::size_t w = r->w, quietWrites = r->quietWrites;

    // The lines' lengths, steps and states run as two vectors of four lanes (lines 0-3, 4-7);
    // only the reads and writes of the delay memory go lane by lane, through small arrays.
    // Every lane does the same float operations, in the same order, as a scalar line would.
    v4 delay[2], step[2], state[2];
    std::memcpy(delay, r->delay, sizeof delay);
    std::memcpy(step, r->step, sizeof step);
    std::memcpy(state, r->state, sizeof state);

    for (std::size_t j = 0; j < n;) {
        // Frames until the next line starts a new wander segment: no line needs a check before.
        int run = static_cast<int>(std::min<std::size_t>(n - j, static_cast<std::size_t>(std::numeric_limits<int>::max())));
        SP_UNROLL8
        for (int i = 0; i < 8; ++i) run = std::min(run, r->left[i]);
        const std::size_t stop = j + static_cast<std::size_t>(run);
        // At rest (the whole memory and every state exactly zero) silence in gives silence out and
        // writes zeros: only the lines' wander and the write index move on.
        if (quietWrites >= r->len && isZero(state[0]) && isZero(state[1])) {
            for (const std::size_t quiet = j + sp_silent_frames(inL + j, inR + j, stop - j); j < quiet; ++j) {
                outL[j] = outR[j] = 0.0f;
                delay[0] += step[0];
                delay[1] += step[1];
                w = (w + 1) & mask;
            }
        }
        for (; j < stop; ++j) {
            const SPFLOAT l = std::isfinite(inL[j]) ? inL[j] : 0.0f, rr = std::isfinite(inR[j]) ? inR[j] : 0.0f;
            // Read every line at its wandering length (the written samples are 1 .. len back;
            // the length always lies within base +- depth, inside the memory).
            alignas(16) SPFLOAT length[8], near[8], far[8], lane[8];
            std::memcpy(length, delay, sizeof length);
            SP_UNROLL8
            for (int i = 0; i < 8; ++i) {
                const std::size_t at = w - static_cast<std::size_t>(static_cast<int>(length[i]));
                near[i] = mem[(at & mask) * 8 + i];
                far[i] = mem[((at - 1) & mask) * 8 + i];
            }

            std::memcpy(lane, state, sizeof lane);
            v4i written = {};
            SPFLOAT junction = 0.0f;
            SP_UNROLL8
            for (int i = 0; i < 8; ++i) junction += lane[i];
            junction *= 0.25f;
            const v4 feed = v4{l, rr, l, rr} + junction;
            SP_UNROLL8
            for (int h = 0; h < 2; ++h) {
                v4 a, b;
                std::memcpy(&a, near + 4 * h, sizeof a);
                std::memcpy(&b, far + 4 * h, sizeof b);
                const v4 f = delay[h] - __builtin_convertvector(__builtin_convertvector(delay[h], v4i), v4);
                const v4 y = a + f * (b - a);
                const v4 into = feed - state[h];
                written |= into != 0.0f;
                std::memcpy(lane + 4 * h, &into, sizeof into);
                const v4 v = fb * y;
                const v4 s = v + damp * (state[h] - v);
                // Flushed below -400 dB, so a dying tail never turns subnormal.
                state[h] = ((s < 1e-20f) & (s > -1e-20f)) ? v4{} : s;
                delay[h] += step[h];
            }
            std::memcpy(mem + w * 8, lane, sizeof lane);
            w = (w + 1) & mask;
            const bool wroteZeros = (written[0] | written[1] | written[2] | written[3]) == 0;
            quietWrites = wroteZeros ? std::min(quietWrites + 1, r->len) : 0;

            std::memcpy(lane, state, sizeof lane);
            SPFLOAT sum[2] = {0.0f, 0.0f};
            SP_UNROLL8
            for (int i = 0; i < 8; ++i) sum[i & 1] += lane[i];
            outL[j] = 0.35f * sum[0];
            outR[j] = 0.35f * sum[1];
        }
        SP_UNROLL8
        for (int i = 0; i < 8; ++i) {
            r->left[i] -= run;
            if (r->left[i] <= 0) {
                r->delay[i] = delay[i / 4][i % 4];
                startSegment(r, i);
                step[i / 4][i % 4] = r->step[i];
            }
        }
    }
    r->w = w;
    r->quietWrites = quietWrites;
    std::memcpy(r->delay, delay, sizeof delay);
    std::memcpy(r->state, state, sizeof state);
    return SP_OK;
}
