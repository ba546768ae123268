/*
 * Wraps a single kernel parameter in a node; create() sends the value through make() to the
 * constructor as a one-element list.
 */
#pragma once
// Fixed stereo position: -1 hard left, 0 centre, 1 hard right; not clamped.
#include "brindle/effects/BRKernelNode.hpp"

class BRPanner : public BRKernelEffect<BRPanner> {
public:
    static constexpr const char* typeName = "Panner";

    BR_KERNEL_NODE_PARAMETER(pan, Pan, 0)

    static std::shared_ptr<BRPanner> create(const std::shared_ptr<BRNode>& input = nullptr, double pan = defaultPan()) {
        // The default input is null, so a panner can be made unconnected.
        return make(input, std::vector<double>{pan});
    }

    BRPanner(Key, std::vector<double> values) : BRKernelEffect(std::move(values)) {}
};

using BRPannerAudioUnit = BRKernelAudioUnit<BRPanner>;
