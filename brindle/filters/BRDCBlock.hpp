#pragma once
// Removes the DC offset of every channel, from creation on, without start(). No parameters, no
// ramp duration and no parameter lookup. The instrument's chain ends here: a creation that gives
// no unit is logged, since the node would then pass nothing.
#include "brindle/effects/BRKernelNode.hpp"

class BRDCBlock : public BRKernelEffect<BRDCBlock> {
public:
    static constexpr const char* typeName = "DCBlock";

    static std::shared_ptr<BRDCBlock> create(const std::shared_ptr<BRNode>& input = nullptr) {
        auto node = make(input, std::vector<double>{});
        if (!node->unit()) node->logFailure("DC block audio unit failed to instantiate");
        return node;
    }

    BRDCBlock(Key, std::vector<double> values) : BRKernelEffect(std::move(values)) {}

protected:
    bool looksUpParameters() const override { return false; }
};

using BRDCBlockAudioUnit = BRKernelAudioUnit<BRDCBlock>;
