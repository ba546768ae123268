/*
 * Builds a reverb from delay lines whose lengths and loop gains init derives from the sample rate.
 * Each sample then passes the all-passes in turn and feeds all combs in parallel. Init must run
 * before compute, since it allocates the lines.
 */
#include "platform/soundpipe/sp_jcrev.hpp"

#include <cmath>

namespace {
constexpr double kDesignRate = 25000.0;
constexpr double kAllpassLen[3] = {347, 113, 37};
constexpr double kCombLen[4] = {1601, 1867, 2053, 2251};
constexpr double kCombGain[4] = {0.802, 0.773, 0.753, 0.733};
constexpr SPFLOAT kAllpassGain = 0.7f;
}  // namespace

int sp_jcrev_create(sp_jcrev** j) { return sp_module_create(j); }

int sp_jcrev_destroy(sp_jcrev** j) { return sp_module_destroy(j); }

int sp_jcrev_init(sp_data* sp, sp_jcrev* j) {
    *j = sp_jcrev{};
    // At 44100 Hz the scale is 1.764, so the 347-sample all-pass becomes 612 samples.
    const double scale = (sp->sr > 0 ? sp->sr : 44100) / kDesignRate;
    for (int i = 0; i < 3; ++i) {
        j->apLen[i] = static_cast<std::size_t>(std::fmax(1.0, std::round(kAllpassLen[i] * scale)));
        j->ap[i].alloc(j->apLen[i]);
    }
    for (int i = 0; i < 4; ++i) {
        j->combLen[i] = static_cast<std::size_t>(std::fmax(1.0, std::round(kCombLen[i] * scale)));
        j->comb[i].alloc(j->combLen[i]);
        // Same decay time at any rate: the gain per loop follows the loop's length.
        j->combGain[i] = static_cast<SPFLOAT>(std::pow(kCombGain[i], (j->combLen[i] / scale) / kCombLen[i]));
    }
    return SP_OK;
}

int sp_jcrev_compute(sp_data*, sp_jcrev* j, SPFLOAT* in, SPFLOAT* out) {
    // A NaN or infinity would otherwise circulate in the loops indefinitely.
    SPFLOAT x = std::isfinite(*in) ? *in : 0.0f;
    for (int i = 0; i < 3; ++i) {
        SPFLOAT delayed = j->ap[i].read(j->apLen[i]);
        // An impulse of 1 into an empty line leaves at once as -0.7, then as 1 - 0.7 * 0.7 = 0.51
        // when it returns from the line.
        SPFLOAT v = sp_flush(x + kAllpassGain * delayed);
        j->ap[i].write(v);
        x = delayed - kAllpassGain * v;
    }
    SPFLOAT sum = 0.0f;
    for (int i = 0; i < 4; ++i) {
        // The tap is taken before the new input is added, so no direct sound reaches the sum.
        SPFLOAT y = j->comb[i].read(j->combLen[i]);
        j->comb[i].write(sp_flush(x + j->combGain[i] * y));
        sum += y;
    }
    *out = 0.25f * sum;
    return SP_OK;
}
