/*
 * Precomputes a segment so that each later step costs one addition, or one multiplication and one
 * addition.
 */
#include "brindle/samplers/core/ExponentialSegmentGenerator.hpp"

#include <cmath>

namespace BrindleCore {

void ExponentialSegmentGenerator::reset(double initial, double final, double curve, int steps) {
    output = steps < 1 ? final : initial;
    target = final;
    horizontal = (final == initial);
    straight = !(curve > 0.0);
    rising = !horizontal && initial <= final;
    counter = 0;
    length = steps;
    if (horizontal) return;
    if (!straight) {
        if (steps < 1) {
            multiplier = 0.0;
            offset = final;
        } else {
            // The curve aims beyond the target and crosses it at the last step: 0 to 1 with curve
            // 1 heads for 2, halving its distance to reach 1.
            multiplier = std::exp(-std::log((std::fabs(final - initial) + curve) / curve) / steps);
            offset = (rising ? final + curve : final - curve) * (1.0 - multiplier);
        }
    } else {
        multiplier = steps < 1 ? 0.0 : (final - initial) / steps;
    }
}

}  // namespace BrindleCore
