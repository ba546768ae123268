#include "platform/soundpipe/sp_osc.hpp"

#include <algorithm>
#include <cmath>

#include "platform/audiotoolbox/FourLanes.hpp"
#include "platform/soundpipe/sp_dsp_util.hpp"

int sp_osc_create(sp_osc** osc) { return sp_module_create(osc); }

int sp_osc_destroy(sp_osc** osc) { return sp_module_destroy(osc); }

int sp_osc_init(sp_data*, sp_osc* osc, sp_ftbl* ft, SPFLOAT iphs) {
    osc->freq = 440.0f;
    osc->amp = 0.2f;
    osc->tbl = ft;
    double p = std::isfinite(iphs) ? iphs - std::floor(iphs) : 0.0;
    osc->iphs = static_cast<SPFLOAT>(p);
    osc->phase = p;
    osc->freqSeen = SP_UNSET;
    return SP_OK;
}

int sp_osc_compute(sp_data* sp, sp_osc* osc, SPFLOAT*, SPFLOAT* out) { return sp_osc_compute_block(sp, osc, out, 1); }

namespace {
bool playable(const sp_data* sp, const sp_osc* osc) {
    const sp_ftbl* ft = osc->tbl;
    return ft && ft->size != 0 && ft->tbl && sp->sr > 0;
}

void takeUpFrequency(const sp_data* sp, sp_osc* osc) {
    if (sp_changed(osc->freq, osc->freqSeen) | (sp->sr != osc->srSeen)) {
        osc->srSeen = sp->sr;
        const double inc = static_cast<double>(osc->freq) / sp->sr;
        osc->inc = std::isfinite(inc) ? inc : 0.0;
    }
}

inline double nextPhase(double phase, double inc) {
    double p = phase + inc;
    if (p >= 1.0 || p < 0.0) p -= std::floor(p);
    if (p >= 1.0) p = 0.0;
    return p;
}

// Steps the phase `count` times, writing the phase each value is read at to at[0..count) when
// `at` is given. From a phase and a step of at least zero the sums only grow: when the fourth is
// below 1 none of the four wrapped, and they are the sums one step at a time makes.
inline double advance(double phase, double inc, std::size_t count, double* at) {
    for (std::size_t j = 0; j < count;) {
        if (inc >= 0.0 && phase >= 0.0 && j + 4 <= count) {
            const double p1 = phase + inc, p2 = p1 + inc, p3 = p2 + inc, p4 = p3 + inc;
            if (p4 < 1.0) {
                if (at) at[j] = phase, at[j + 1] = p1, at[j + 2] = p2, at[j + 3] = p3;
                phase = p4;
                j += 4;
                continue;
            }
        }
        for (const std::size_t end = std::min(count, j + 4); j < end; ++j) {
            if (at) at[j] = phase;
            phase = nextPhase(phase, inc);
        }
    }
    return phase;
}

// Inlined into a form for each processor: with AVX2 the four-lane loop takes a third less time.
inline __attribute__((always_inline)) void computeBlock(sp_osc* osc, SPFLOAT* out, std::size_t count) {
    const sp_ftbl* ft = osc->tbl;
    // Signed conversions are one instruction each; the phase lies in 0..1, so the position fits.
    const auto n = static_cast<std::int64_t>(ft->size);
    const double size = static_cast<double>(n), inc = osc->inc;
    const SPFLOAT amp = osc->amp;
    const SPFLOAT* tbl = ft->tbl;
    double phase = osc->phase;
    auto value = [&](double at) {
        const double pos = at * size;
        auto k = static_cast<std::int64_t>(pos);
        if (k >= n) k = n - 1;
        const auto f = static_cast<SPFLOAT>(pos - static_cast<double>(k));
        const SPFLOAT a = tbl[k];
        const SPFLOAT b = tbl[k + 1 < n ? k + 1 : 0];
        return amp * (a + f * (b - a));
    };
    if (count < 4 || n >= (std::int64_t{1} << 30)) {
        for (std::size_t j = 0; j < count; ++j) {
            out[j] = value(phase);
            phase = nextPhase(phase, inc);
        }
        osc->phase = phase;
        return;
    }
    // The phases first (a chain of sums), then the values four at a time, each lane rounded as
    // value() rounds: a phase in [0, 1) puts the position in 32 bits.
    using namespace four_lanes;
    const Doubles sizes = {size, size, size, size};
    const Ints last = {static_cast<std::int32_t>(n - 1), static_cast<std::int32_t>(n - 1),
                       static_cast<std::int32_t>(n - 1), static_cast<std::int32_t>(n - 1)};
    const Floats amps = splat(amp);
    constexpr std::size_t block = 64;
    double at[block];
    for (std::size_t done = 0; done < count; done += block) {
        const std::size_t m = std::min(block, count - done);
        phase = advance(phase, inc, m, at);
        SPFLOAT* o = out + done;
        std::size_t j = 0;
        for (; j + 4 <= m; j += 4) {
            Doubles p;
            load(p, at + j);
            const Doubles pos = p * sizes;
            Ints k = __builtin_convertvector(pos, Ints);
            const Ints over = k > last;
            k = (over & last) | (~over & k);
            Doubles whole;
            widen(whole, k);
            const Floats f = __builtin_convertvector(pos - whole, Floats);
            const Ints next = ~(k == last) & (k + 1);
            const Floats a = {tbl[k[0]], tbl[k[1]], tbl[k[2]], tbl[k[3]]};
            const Floats b = {tbl[next[0]], tbl[next[1]], tbl[next[2]], tbl[next[3]]};
            store(o + j, amps * (a + f * (b - a)));
        }
        for (; j < m; ++j) o[j] = value(at[j]);
    }
    osc->phase = phase;
}

void computeBlockBaseline(sp_osc* osc, SPFLOAT* out, std::size_t count) { computeBlock(osc, out, count); }
#if defined(__x86_64__)
__attribute__((target("avx2"))) void computeBlockAVX2(sp_osc* osc, SPFLOAT* out, std::size_t count) {
    computeBlock(osc, out, count);
}
bool avx2Available() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
// Chosen before main: no check or guard on the render path.
const auto kComputeBlock = avx2Available() ? computeBlockAVX2 : computeBlockBaseline;
#else
const auto kComputeBlock = computeBlockBaseline;
#endif
}  // namespace

int sp_osc_compute_block(sp_data* sp, sp_osc* osc, SPFLOAT* out, std::size_t count) {
    if (!playable(sp, osc)) {
        for (std::size_t j = 0; j < count; ++j) out[j] = 0.0f;
        return SP_OK;
    }
    takeUpFrequency(sp, osc);
    kComputeBlock(osc, out, count);
    return SP_OK;
}

int sp_osc_skip(sp_data* sp, sp_osc* osc, std::size_t count) {
    if (!playable(sp, osc)) return SP_OK;
    takeUpFrequency(sp, osc);
    osc->phase = advance(osc->phase, osc->inc, count, nullptr);
    return SP_OK;
}
