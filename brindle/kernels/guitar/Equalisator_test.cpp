// The guitar processors' filters, measured: the steady-state gain of a sine through each kind at
// a few frequencies, and the transparent peaking filter.
#include "brindle/kernels/guitar/Equalisator.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "brindle/kernels/guitar/OrvelFilter.hpp"

namespace {

// The coefficients and the test sines must share this rate, or the measured frequencies would be
// off.
constexpr double kRate = 44100;

// Gain in dB of a sine of `frequency` after the filter has settled.
template <class Filter>
double gainDb(Filter filter, double frequency) {
    // The filter arrives by value, so measuring moves the copy's past samples and leaves the
    // caller's filter as it was.
    double in = 0, out = 0;
    for (int i = 0; i < 44100; ++i) {
        const float x = static_cast<float>(std::sin(2 * std::numbers::pi * frequency * i / kRate));
        const float y = filter.filter(x);
        // The first half second lets the transient die away. The second half holds a whole number
        // of half cycles for any whole frequency in Hz, so the sums don't depend on where the sine
        // starts or stops.
        if (i >= 22050) in += double(x) * x, out += double(y) * y;
    }
    // These are sums of squares, hence 10 and not 20: half the amplitude is a quarter of the
    // energy, −6.02 dB.
    return 10 * std::log10(out / in);
}

Equalisator eq(int type, double f, double q, double gain, bool bandwidth = false) {
    Equalisator e;
    e.calc_filter_coeffs(type, f, kRate, q, gain, bandwidth);
    return e;
}

TEST(EqualisatorTest, EachKindHasItsResponse) {
    struct Case {
        const char* name;
        Equalisator filter;
        double frequency, expectedDb, tolerance;
    };
    // The expected values follow from the analog shapes. A second-order low-pass has a gain of Q
    // at its corner, so 0.7071 gives −3.01 dB, and it falls 12 dB per octave, so two octaves give
    // about −24 dB. The peak band-pass at a quarter of its centre with Q = 2 gives 1 / √(1 + (2 ×
    // 3.75)²), about −17.6 dB. The tolerances of 1 dB leave room for the digital filter's warped
    // frequency axis.
    const Case cases[] = {
        {"low-pass passes below", eq(0, 1000, 0.7071, 0), 100, 0, 0.1},
        {"low-pass at its corner", eq(0, 1000, 0.7071, 0), 1000, -3.01, 0.1},
        {"low-pass two octaves up", eq(0, 1000, 0.7071, 0), 4000, -24, 1.0},
        {"high-pass at its corner", eq(1, 1000, 0.7071, 0), 1000, -3.01, 0.1},
        {"high-pass stops below", eq(1, 1000, 0.7071, 0), 100, -40, 1.0},
        {"skirt band-pass peaks at Q", eq(2, 1000, 2, 0), 1000, 20 * std::log10(2.0), 0.1},
        {"peak band-pass at 0 dB", eq(3, 1000, 2, 0), 1000, 0, 0.1},
        {"peak band-pass falls off", eq(3, 1000, 2, 0), 250, -17.6, 1.0},
        {"notch removes its frequency", eq(4, 1000, 1, 0), 1000, -60, 20},
        {"all-pass keeps the level", eq(5, 1000, 1, 0), 3000, 0, 0.1},
        {"peaking boosts its centre", eq(6, 2450, 1.7, 6, true), 2450, 6, 0.1},
        {"peaking leaves far bands", eq(6, 2450, 1.7, 6, true), 100, 0, 0.2},
        {"low shelf lifts the bass", eq(7, 120, 0.75, 2, false), 20, 2, 0.2},
        {"low shelf leaves the top", eq(7, 120, 0.75, 2, false), 5000, 0, 0.1},
        {"high shelf cuts the top", eq(8, 6100, 1.6, -15, false), 18000, -15, 1.0},
        {"high shelf leaves the bass", eq(8, 6100, 1.6, -15, false), 200, 0, 0.1},
        {"an unknown kind is transparent", eq(42, 1000, 1, 10), 1000, 0, 1e-6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double db = gainDb(c.filter, c.frequency);
        // Deep attenuation is checked from one side only: a notch at its own frequency may measure
        // anything far below, so −60 with a tolerance of 20 means under −40 dB.
        if (c.expectedDb <= -40)
            EXPECT_LT(db, c.expectedDb + c.tolerance);
        else
            EXPECT_NEAR(db, c.expectedDb, c.tolerance);
    }
}

TEST(EqualisatorTest, PeakingAtZeroGainIsTransparentAndCoefficientsChangeWithoutReset) {
    Equalisator e = eq(6, 2450, 1.7, 0, true);
    EXPECT_EQ(e.c0, 1.0f);
    EXPECT_EQ(e.c1, e.d1);
    EXPECT_EQ(e.c2, e.d2);
    // The b and a terms cancel only up to rounding, so the output is compared with a tolerance.
    for (float x : {0.3f, -0.7f, 0.1f}) EXPECT_NEAR(e.filter(x), x, 1e-6f);
    e.calc_filter_coeffs(0, 1000, kRate, 0.7071, 0, false);
    // The loop's last input was 0.1, and a redesign that cleared the state would leave 0 here.
    EXPECT_EQ(e.x1, 0.1f);  // the past samples stay
    EXPECT_NEAR(e.y1, 0.1f, 1e-6f);
}

TEST(OrvelFilterTest, IsALowPassWithHalfGainAtItsCorner) {
    OrvelFilter f;
    f.calc_filter_coeffs(4400, kRate);
    EXPECT_NEAR(gainDb(f, 50), 0, 0.05);
    // At the corner the gain equals Q, and 0.5 is −6.02 dB.
    EXPECT_NEAR(gainDb(f, 4400), -6.02, 0.1);  // Q = 0.5
    EXPECT_LT(gainDb(f, 17600), -20);
    // DC passes exactly in the limit.
    float y = 0;
    // gainDb worked on copies, so f still starts from zeroed samples; 2000 steps are ample for it
    // to settle on the constant.
    for (int i = 0; i < 2000; ++i) y = f.filter(0.25f);
    EXPECT_NEAR(y, 0.25f, 1e-5f);
}

}  // namespace
