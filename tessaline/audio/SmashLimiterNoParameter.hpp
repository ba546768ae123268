#pragma once
// Holds the instrument's final peak limiter: 1 ms attack, 24 ms decay, −20 dB pre-gain until the
// limiter-amount parameter drives it over −20 … 0 dB.
#include <memory>

#include "brindle/effects/dynamics/BRPeakLimiter.hpp"

class SmashLimiterNoParameter {
public:
    SmashLimiterNoParameter();
    std::shared_ptr<BRPeakLimiter> limiter;
};
