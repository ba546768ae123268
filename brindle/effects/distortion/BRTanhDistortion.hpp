/*
 * Declares a kernel-backed effect whose four values travel from `create` through `make` to the
 * base class, which is given this class as its template argument. The parameter numbers and the
 * order of the value vector have to agree.
 */
#pragma once
// Hyperbolic-tangent shaper with gains before and after and a shape per half-wave.
#include "brindle/effects/BRKernelNode.hpp"

class BRTanhDistortion : public BRKernelEffect<BRTanhDistortion> {
public:
    static constexpr const char* typeName = "TanhDistortion";

    // The last argument is the parameter's number and also its place in the vector built by
    // `create`: postgain has 1 and is the second element. Reordering one side alone would swap
    // values.
    BR_KERNEL_NODE_PARAMETER(pregain, Pregain, 0)
    BR_KERNEL_NODE_PARAMETER(postgain, Postgain, 1)
    BR_KERNEL_NODE_PARAMETER(positiveShapeParameter, PositiveShapeParameter, 2)
    BR_KERNEL_NODE_PARAMETER(negativeShapeParameter, NegativeShapeParameter, 3)

    static std::shared_ptr<BRTanhDistortion> create(const std::shared_ptr<BRNode>& input = nullptr, double pregain = defaultPregain(), double postgain = defaultPostgain(), double positiveShapeParameter = defaultPositiveShapeParameter(), double negativeShapeParameter = defaultNegativeShapeParameter()) {
        return make(input, std::vector<double>{pregain, postgain, positiveShapeParameter, negativeShapeParameter});
    }

    BRTanhDistortion(Key, std::vector<double> values) : BRKernelEffect(std::move(values)) {}
};

using BRTanhDistortionAudioUnit = BRKernelAudioUnit<BRTanhDistortion>;
