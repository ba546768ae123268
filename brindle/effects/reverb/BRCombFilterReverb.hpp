#pragma once
// Reverberating comb filter. The loop duration is fixed at creation and reaches the kernel
// before the input is connected, so the first render-resource allocation already uses it. The
// reverb duration is not held within its range: callers keep it in 0 … 10 seconds.
#include "brindle/effects/BRKernelNode.hpp"

class BRCombFilterReverb : public BRKernelEffect<BRCombFilterReverb> {
public:
    static constexpr const char* typeName = "CombFilterReverb";
    static constexpr double defaultLoopDuration = 0.1;

    BR_KERNEL_NODE_PARAMETER(reverbDuration, ReverbDuration, 0)

    static std::shared_ptr<BRCombFilterReverb> create(const std::shared_ptr<BRNode>& input = nullptr,
                                                      double reverbDuration = defaultReverbDuration(),
                                                      double loopDuration = defaultLoopDuration) {
        return make(input, std::vector<double>{reverbDuration}, loopDuration);
    }

    BRCombFilterReverb(Key, std::vector<double> values, double loopDuration)
        : BRKernelEffect(std::move(values)), loopDuration_(loopDuration) {}

protected:
    void unitAdoptedBeforeConnecting() override { unit()->initializeConstant(static_cast<float>(loopDuration_)); }

private:
    double loopDuration_;  // only until it is sent
};

using BRCombFilterReverbAudioUnit = BRKernelAudioUnit<BRCombFilterReverb>;
