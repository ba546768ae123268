/*
 * Gives three noise nodes one implementation with a single parameter, the amplitude, in slot 0.
 * The template takes the concrete node as its argument, so create() returns a pointer to that node
 * type rather than to a common base. The concrete classes add a type name and inherit the
 * constructor.
 */
#pragma once
// The noise generators: white, pink and brownian noise at `amplitude` (the kernel plays at most
// 1). They sound from creation, without `start()`, and are made only from an amplitude.
#include "brindle/generators/BRKernelGenerator.hpp"

template <class Node>
class BRNoiseGenerator : public BRKernelGenerator<Node> {
public:
    static std::shared_ptr<Node> create(double amplitude) {
        return BRKernelGenerator<Node>::make(nullptr, std::vector<double>{amplitude});
    }
    // The index is typed because a bare 0 literal also converts to a pointer, which matters
    // wherever value() is overloaded. `this->` is needed since the base depends on Node.
    double amplitude() const { return this->value(std::size_t{0}); }
    void setAmplitude(double v) { this->setValue(std::size_t{0}, v); }
    std::shared_ptr<AUParameter> amplitudeParameter() const { return this->parameter(0); }

    BRNoiseGenerator(typename BRKernelNode::Key, std::vector<double> values)
        : BRKernelGenerator<Node>(std::move(values)) {}
};

// Passing itself as Node lets the inherited create() make a BRWhiteNoise; the other two follow the
// same pattern.
class BRWhiteNoise : public BRNoiseGenerator<BRWhiteNoise> {
public:
    static constexpr const char* typeName = "WhiteNoise";
    using BRNoiseGenerator::BRNoiseGenerator;
};
class BRPinkNoise : public BRNoiseGenerator<BRPinkNoise> {
public:
    static constexpr const char* typeName = "PinkNoise";
    using BRNoiseGenerator::BRNoiseGenerator;
};
class BRBrownianNoise : public BRNoiseGenerator<BRBrownianNoise> {
public:
    static constexpr const char* typeName = "BrownianNoise";
    using BRNoiseGenerator::BRNoiseGenerator;
};

using BRWhiteNoiseAudioUnit = BRKernelGeneratorUnit<BRWhiteNoise>;
using BRPinkNoiseAudioUnit = BRKernelGeneratorUnit<BRPinkNoise>;
using BRBrownianNoiseAudioUnit = BRKernelGeneratorUnit<BRBrownianNoise>;
