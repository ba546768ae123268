/*
 * Gives a kernel effect with nothing to set a node type and a unit alias.
 */
#pragma once
// Reverb without parameters; its ramp duration is only stored.
#include "brindle/effects/BRKernelNode.hpp"

class BRChowningReverb : public BRKernelEffect<BRChowningReverb> {
public:
    static constexpr const char* typeName = "ChowningReverb";

    static std::shared_ptr<BRChowningReverb> create(const std::shared_ptr<BRNode>& input = nullptr) {
        // The list is empty because the class declares no parameters; only the input varies.
        return make(input, std::vector<double>{});
    }

    BRChowningReverb(Key, std::vector<double> values) : BRKernelEffect(std::move(values)) {}
};

using BRChowningReverbAudioUnit = BRKernelAudioUnit<BRChowningReverb>;
