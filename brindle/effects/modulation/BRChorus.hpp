#pragma once
// Chorus: a 3.518 … 24 ms delay swept over a sine, mixed with the input. `chorusMode` (0 … 3, at
// address 5 after the ramp duration) is an integer taken by the kernel at once; modes 1 to 3
// offset the channels. Neither node nor kernel clamps.
#include "brindle/effects/BRKernelNode.hpp"

class BRChorus : public BRKernelEffect<BRChorus> {
public:
    static constexpr const char* typeName = "Chorus";
    static constexpr int defaultChorusMode = 0;

    BR_KERNEL_NODE_PARAMETER(frequency, Frequency, 0)
    BR_KERNEL_NODE_PARAMETER(depth, Depth, 1)
    BR_KERNEL_NODE_PARAMETER(feedback, Feedback, 2)
    BR_KERNEL_NODE_PARAMETER(dryWetMix, DryWetMix, 3)
    int chorusMode() const { return chorusMode_; }
    void setChorusMode(int mode) {
        setValue(4, mode);
        chorusMode_ = mode;
    }
    std::shared_ptr<AUParameter> chorusModeParameter() const { return parameter(4); }

    static std::shared_ptr<BRChorus> create(const std::shared_ptr<BRNode>& input = nullptr,
                                            double frequency = defaultFrequency(), double depth = defaultDepth(),
                                            double feedback = defaultFeedback(), double dryWetMix = defaultDryWetMix(),
                                            int chorusMode = defaultChorusMode) {
        return make(input, std::vector<double>{frequency, depth, feedback, dryWetMix, static_cast<double>(chorusMode)},
                    chorusMode);
    }

    BRChorus(Key, std::vector<double> values, int chorusMode)
        : BRKernelEffect(std::move(values)), chorusMode_(chorusMode) {}

private:
    int chorusMode_;
};

using BRChorusAudioUnit = BRKernelAudioUnit<BRChorus>;
