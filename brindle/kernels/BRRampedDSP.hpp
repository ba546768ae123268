#pragma once
// A kernel base with a set of ramped parameters bound to `setParameter` and `getParameter`.
// Members with further addresses handle those first and hand the rest on.
#include <span>

#include "brindle/kernels/BRRampedParameters.hpp"

template <class Base, class Ramp = BRLinearParameterRamp>
class BRRampedDSP : public Base {
public:
    explicit BRRampedDSP(std::span<const BRKernelParameter> table) : parameters(table) {}
    BRRampedDSP(std::span<const BRKernelParameter> table, AUParameterAddress rampDurationAddress)
        : parameters(table, rampDurationAddress) {}

    void setParameter(AUParameterAddress address, float value, bool immediate) override {
        parameters.set(address, value, immediate, this->sampleRate);
    }
    float getParameter(AUParameterAddress address) override { return parameters.get(address, this->sampleRate); }
    // A reset (also the one that follows every allocation) starts at the values as set.
    void reset() override {
        Base::reset();
        parameters.settle();
    }

protected:
    BRRampedParameters<Ramp> parameters;
};
