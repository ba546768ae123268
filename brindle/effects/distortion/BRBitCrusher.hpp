/*
 * Gives a kernel-backed node named setters and a factory, while the shared base holds the values
 * and the unit.
 */
#pragma once
// Reduces bit depth and sample rate.
#include "brindle/effects/BRKernelNode.hpp"

class BRBitCrusher : public BRKernelEffect<BRBitCrusher> {
public:
    static constexpr const char* typeName = "BitCrusher";

    BR_KERNEL_NODE_PARAMETER(bitDepth, BitDepth, 0)
    BR_KERNEL_NODE_PARAMETER(sampleRate, SampleRate, 1)

    static std::shared_ptr<BRBitCrusher> create(const std::shared_ptr<BRNode>& input = nullptr, double bitDepth = defaultBitDepth(), double sampleRate = defaultSampleRate()) {
        // The order must follow the accessor indices: bitDepth is 0 and sampleRate is 1.
        return make(input, std::vector<double>{bitDepth, sampleRate});
    }

    BRBitCrusher(Key, std::vector<double> values) : BRKernelEffect(std::move(values)) {}
};

using BRBitCrusherAudioUnit = BRKernelAudioUnit<BRBitCrusher>;
