/*
 * Declares a kernel-backed compressor with four settable parameters and one measure that is read
 * back from the unit. Values go from `create` through `make` to the base class, in the order of
 * the parameter numbers.
 */
#pragma once
// The framework's compressor; `compressionAmount` reads the kernel's measure of the last render.
#include "brindle/effects/BRKernelNode.hpp"

class BRDynamicRangeCompressor : public BRKernelEffect<BRDynamicRangeCompressor> {
public:
    static constexpr const char* typeName = "DynamicRangeCompressor";

    // The numbers 0 to 3 match the places in the vector that `create` builds, so a new parameter
    // needs its entry in both. The measure read from address 5 is no entry of that vector.
    BR_KERNEL_NODE_PARAMETER(ratio, Ratio, 0)
    BR_KERNEL_NODE_PARAMETER(threshold, Threshold, 1)
    BR_KERNEL_NODE_PARAMETER(attackDuration, AttackDuration, 2)
    BR_KERNEL_NODE_PARAMETER(releaseDuration, ReleaseDuration, 3)

    static std::shared_ptr<BRDynamicRangeCompressor> create(const std::shared_ptr<BRNode>& input = nullptr, double ratio = defaultRatio(), double threshold = defaultThreshold(), double attackDuration = defaultAttackDuration(), double releaseDuration = defaultReleaseDuration()) {
        // A default such as `defaultRatio()` is evaluated on each call that leaves the argument
        // out.
        return make(input, std::vector<double>{ratio, threshold, attackDuration, releaseDuration});
    }
    // The kernel's measure at address 5; 0 without a unit.
    float compressionAmount() const { return unit() ? unit()->parameterWithAddress(5) : 0.0f; }

    BRDynamicRangeCompressor(Key, std::vector<double> values) : BRKernelEffect(std::move(values)) {}
};

using BRDynamicRangeCompressorAudioUnit = BRKernelAudioUnit<BRDynamicRangeCompressor>;
