/*
 * Reads sines for the filters by linear interpolation in one shared table, which is built on the
 * first call.
 */
#include "brindle/samplers/core/BiquadSection.hpp"

#include "brindle/samplers/core/FunctionTable.hpp"

#include <cmath>

namespace BrindleCore {

namespace {
const FunctionTable& sineTable() {
    static const FunctionTable table = [] {
        FunctionTable t;
        t.init(2048);
        t.sinusoid(1.0f);
        return t;
    }();
    return table;
}
}  // namespace

double BiquadSection::tableSin(double phase) {
    if (!(phase >= 0.0 && phase < 1.0)) {
        phase -= std::floor(phase);
        // Infinities and NaN fail again after the floor and read as phase 0, which keeps the
        // integer conversion below defined.
        if (!(phase >= 0.0 && phase < 1.0)) phase = 0.0;
    }
    const FunctionTable& t = sineTable();
    double x = 2048.0 * phase;
    int i = static_cast<int>(x);
    if (i >= 2048) i = 2047;
    double frac = x - i;
    int j = (i + 1 == 2048) ? 0 : i + 1;
    return frac * t.data()[j] + (1.0 - frac) * t.data()[i];
}

}  // namespace BrindleCore
