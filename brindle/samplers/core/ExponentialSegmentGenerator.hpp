#pragma once
#include <cstdint>

namespace BrindleCore {

// One straight or exponential segment from an initial to a final level over a number of steps.
struct ExponentialSegmentGenerator {
    double output = 0.0;
    double target = 0.0;
    double offset = 0.0;
    double multiplier = 0.0;  // for a straight segment, the increment per step
    bool rising = false;
    bool horizontal = true;
    int32_t counter = 0;
    int32_t length = -1;  // -1 = endless
    bool straight = true;

    // curve <= 0 gives a straight line; steps < 1 lands on the final level at once.
    void reset(double initial, double final, double curve, int steps);

    // Advances one step. Answers the value and whether the segment is complete with it. Inline:
    // every voice steps three envelopes per chunk.
    double step(bool& finished) {
        if (horizontal) {
            finished = length >= 0 && ++counter >= length;
            return target;
        }
        output = straight ? output + multiplier : offset + output * multiplier;
        ++counter;
        // The step count ends the segment too, so rounding never stretches it by a step.
        finished = (rising ? output >= target : output <= target) || counter >= length;
        if (finished) output = target;
        return output;
    }
};

}  // namespace BrindleCore
