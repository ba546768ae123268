/*
 * Designs a second-order filter in double precision and stores it as the five floats that the
 * inherited filter() reads. The kind selects numerator b and denominator a, and the last step
 * divides both by a0. An unlisted kind keeps the starting values, b0 = a0 = 1 and the rest 0, and
 * so passes its input.
 */
#include "brindle/kernels/guitar/Equalisator.hpp"

#include <numbers>

void Equalisator::calc_filter_coeffs(int type, double frequency, double sampleRate, double q, double gainDb,
                                     bool useBandwidth) {
    const double w0 = 2.0 * std::numbers::pi * frequency / sampleRate;
    const double sn = std::sin(w0), cs = std::cos(w0);
    // The bandwidth form divides by sin w0, so the frequency must lie strictly between 0 and half
    // the sample rate; the other form needs a q other than 0.
    const double alpha = useBandwidth ? sn * std::sinh(std::numbers::ln2 / 2.0 * q * w0 / sn) : sn / (2.0 * q);
    double b0 = 1, b1 = 0, b2 = 0, a0 = 1, a1 = 0, a2 = 0;
    if (type >= 0 && type <= 5) {
        a0 = 1 + alpha;
        a1 = -2 * cs;
        a2 = 1 - alpha;
        switch (type) {
            // At DC the b terms sum to 2(1 − cos w0), as do the a terms, so the low-pass has a
            // gain of 1 there.
            case 0: b0 = (1 - cs) / 2, b1 = 1 - cs, b2 = (1 - cs) / 2; break;
            case 1: b0 = (1 + cs) / 2, b1 = -(1 + cs), b2 = (1 + cs) / 2; break;
            case 2: b0 = sn / 2, b1 = 0, b2 = -sn / 2; break;
            case 3: b0 = alpha, b1 = 0, b2 = -alpha; break;
            case 4: b0 = 1, b1 = -2 * cs, b2 = 1; break;
            default: b0 = 1 - alpha, b1 = -2 * cs, b2 = 1 + alpha; break;
        }
    } else if (type >= 6 && type <= 8) {
        // The divisor is 40 because the full boost is A²: for 6 dB A is about 1.41 and the peak
        // gain about 2. At 0 dB A is 1, which makes the peaking numerator equal its denominator.
        const double A = std::pow(10.0, gainDb / 40.0);
        // This reads q directly and not alpha, which is why useBandwidth has no effect on the
        // shelves.
        const double shelf = std::sqrt(A) * sn / q;  // the cookbook's 2·√A·α
        auto f = [](double v) { return static_cast<double>(static_cast<float>(v)); };
        if (type == 6) {
            b0 = 1 + alpha * A, b1 = -2 * cs, b2 = 1 - alpha * A;
            a0 = 1 + alpha / A, a1 = -2 * cs, a2 = 1 - alpha / A;
        } else if (type == 7) {
            b0 = A * ((A + 1) - (A - 1) * cs + shelf);
            b1 = 2 * A * ((A - 1) - (A + 1) * cs);
            b2 = A * ((A + 1) - (A - 1) * cs - shelf);
            a0 = (A + 1) + (A - 1) * cs + shelf;
            a1 = -2 * ((A - 1) + (A + 1) * cs);
            a2 = (A + 1) + (A - 1) * cs - shelf;
        } else {
            b0 = A * ((A + 1) + (A - 1) * cs + shelf);
            b1 = -2 * A * ((A - 1) + (A + 1) * cs);
            b2 = A * ((A + 1) + (A - 1) * cs - shelf);
            a0 = (A + 1) - (A - 1) * cs + shelf;
            a1 = 2 * ((A - 1) - (A + 1) * cs);
            a2 = (A + 1) - (A - 1) * cs - shelf;
        }
        // Kinds 6 to 8 are rounded to float before the division as well as after it, so dropping
        // this step can change the last bits of their coefficients.
        b0 = f(b0), b1 = f(b1), b2 = f(b2), a0 = f(a0), a1 = f(a1), a2 = f(a2);
    }
    c0 = static_cast<float>(b0 / a0);
    c1 = static_cast<float>(b1 / a0);
    c2 = static_cast<float>(b2 / a0);
    d1 = static_cast<float>(a1 / a0);
    d2 = static_cast<float>(a2 / a0);
}
