/*
 * Distorts a signal by passing two gains and two shape values to an sp_dist module.
 */
#pragma once
// Shaped hyperbolic-tangent distortion.
// Parameters: 0 pregain 0…10 (2); 1 postgain 0…10 (0.5); 2 positiveShapeParameter -10…10 (0); 3 negativeShapeParameter -10…10 (0); 4 rampDuration.
#include "brindle/kernels/BRKitModuleDSP.hpp"

class BRTanhDistortionDSP : public BRKitModuleDSP<BRTanhDistortionDSP, sp_dist, BRModuleLayout::mono> {
public:
    // The default gains multiply to 2 × 0.5 = 1, and both shapes default to the middle of their
    // range.
    static constexpr BRKernelParameter kParameters[] = {
        {0.0f, 10.0f, 2.0f},  // pregain
        {0.0f, 10.0f, 0.5f},  // postgain
        {-10.0f, 10.0f, 0.0f},  // positiveShapeParameter
        {-10.0f, 10.0f, 0.0f},  // negativeShapeParameter
    };
    BRTanhDistortionDSP() : BRKitModuleDSP(kParameters) {}
    // The indices of v match the rows above, so shape1 takes the positive shape and shape2 the
    // negative.
    static void apply(sp_dist& m, const float* v) {
        m.pregain = v[0];
        m.postgain = v[1];
        m.shape1 = v[2];
        m.shape2 = v[3];
    }
};

extern "C" BRDSPBase* createTanhDistortionDSP(int channelCount, double sampleRate);
