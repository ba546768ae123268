#pragma once
// Stereo feedback-delay reverb; reverberates from creation without start().
#include "brindle/effects/BRKernelNode.hpp"

class BRCostelloReverb : public BRKernelEffect<BRCostelloReverb> {
public:
    static constexpr const char* typeName = "CostelloReverb";

    BR_KERNEL_NODE_PARAMETER(feedback, Feedback, 0)
    BR_KERNEL_NODE_PARAMETER(cutoffFrequency, CutoffFrequency, 1)

    static std::shared_ptr<BRCostelloReverb> create(const std::shared_ptr<BRNode>& input = nullptr, double feedback = defaultFeedback(), double cutoffFrequency = defaultCutoffFrequency()) {
        return make(input, std::vector<double>{feedback, cutoffFrequency});
    }
    void presetShortTailCostelloReverb();
    void presetLowRingingLongTailCostelloReverb();
    // Logs the current values as a new preset, one line per call.
    void printCurrentValuesAsPreset() const;

    BRCostelloReverb(Key, std::vector<double> values) : BRKernelEffect(std::move(values)) {}
};

using BRCostelloReverbAudioUnit = BRKernelAudioUnit<BRCostelloReverb>;
