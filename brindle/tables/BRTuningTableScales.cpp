// Scale builders of the tuning table: equal temperaments, combination-product sets and
// moment-of-symmetry scales.
#include <algorithm>
#include <cmath>

#include "brindle/tables/BRTuningTable.hpp"

int BRTuningTable::equalTemperament(int notesPerOctave) {
    // No notes for a count below 1: the empty list leaves the tuning as it is.
    const int n = std::max(notesPerOctave, 0);
    std::vector<double> ratios(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) ratios[i] = std::exp2(static_cast<double>(i) / n);
    tuningTable(ratios);
    return n;
}

int BRTuningTable::hexany(double A, double B, double C, double D) {
    tuningTable({A * B, A * C, A * D, B * C, B * D, C * D});
    return 6;
}

int BRTuningTable::majorTetrany(double A, double B, double C, double D) {
    tuningTable({A, B, C, D});
    return 4;
}

int BRTuningTable::minorTetrany(double A, double B, double C, double D) {
    tuningTable({A * B * C, A * B * D, A * C * D, B * C * D});
    return 4;
}

int BRTuningTable::momentOfSymmetry(double generator, int level, int murchana) {
    level = std::clamp(level, 0, 7);
    generator = generator > 0 ? std::min(generator, 1.0) : 0.0;  // a NaN counts as 0

    // The mediant walk between 0/1 and 1/0; equal goes right. N is the last mediant's denominator.
    int leftNumerator = 0, leftDenominator = 1, rightNumerator = 1, rightDenominator = 0;
    int n = 0;
    for (int step = 0; step < level; ++step) {
        const int numerator = leftNumerator + rightNumerator;
        const int denominator = leftDenominator + rightDenominator;
        if (static_cast<double>(numerator) / static_cast<double>(denominator) < generator) {
            leftNumerator = numerator;
            leftDenominator = denominator;
        } else {
            rightNumerator = numerator;
            rightDenominator = denominator;
        }
        n = denominator;
    }
    // Level 0 forms no mediant, so there is no scale; the empty list keeps the tuning.
    std::vector<double> ratios(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) ratios[i] = std::exp2(std::fmod(generator * i, 1.0));
    if (n > 0) {
        const double pivot = ratios[static_cast<std::size_t>(std::clamp(murchana, 0, n - 1))];
        for (double& r : ratios) {
            double x = r / pivot;
            while (x < 1) x = x + x;
            while (x >= 2) x = x * 0.5;
            r = x;
        }
        std::sort(ratios.begin(), ratios.end());
    }
    tuningTable(ratios);
    return n;
}
