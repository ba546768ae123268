/*
 * Wraps a kernel-backed node with a single parameter, its accessors and factory both resting on
 * the shared base.
 */
#pragma once
// Clips at a threshold.
#include "brindle/effects/BRKernelNode.hpp"

class BRClipper : public BRKernelEffect<BRClipper> {
public:
    static constexpr const char* typeName = "Clipper";

    BR_KERNEL_NODE_PARAMETER(limit, Limit, 0)

    static std::shared_ptr<BRClipper> create(const std::shared_ptr<BRNode>& input = nullptr, double limit = defaultLimit()) {
        // The one element lands at index 0, where the limit accessors look for it.
        return make(input, std::vector<double>{limit});
    }

    BRClipper(Key, std::vector<double> values) : BRKernelEffect(std::move(values)) {}
};

using BRClipperAudioUnit = BRKernelAudioUnit<BRClipper>;
