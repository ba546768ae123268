#pragma once
// The straight-line ramp: value = start + (target − start) · elapsed / duration, in single
// precision with one fused multiply-add.
#include "brindle/internals/BRParameterRampBase.hpp"

class BRLinearParameterRamp : public BRParameterRampBase {
public:
    void updateValue(std::int64_t sampleTime) override;
};
