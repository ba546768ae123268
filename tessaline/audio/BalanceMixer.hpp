#pragma once
// Mixes two inputs by one balance: input 1 at 1 − balance, input 2 at balance, the balance held
// to 0 … 1. Made empty at 0.5 and 0.5; a node connected to the mixer as a whole enters through
// input 1. The framework's dry/wet mixer already is this shape, so this names it for the
// instrument's graph.
#include <memory>

#include "brindle/effects/mixing/BRDryWetMixer.hpp"

class BalanceMixer : public BRDryWetMixer {
public:
    BalanceMixer() = default;
    static std::shared_ptr<BalanceMixer> create() { return std::make_shared<BalanceMixer>(); }
};
