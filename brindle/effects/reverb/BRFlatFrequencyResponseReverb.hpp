#pragma once
// All-pass reverb with a flat frequency response. Its loop duration is fixed at creation: the
// kernel takes it before the input is connected, so the first render-resource allocation
// (which a running engine makes when the input joins) already builds the filters with it.
#include "brindle/effects/BRKernelNode.hpp"

class BRFlatFrequencyResponseReverb : public BRKernelEffect<BRFlatFrequencyResponseReverb> {
public:
    static constexpr const char* typeName = "FlatFrequencyResponseReverb";
    static constexpr double defaultLoopDuration = 0.1;

    BR_KERNEL_NODE_PARAMETER(reverbDuration, ReverbDuration, 0)

    static std::shared_ptr<BRFlatFrequencyResponseReverb> create(const std::shared_ptr<BRNode>& input = nullptr,
                                                                 double reverbDuration = defaultReverbDuration(),
                                                                 double loopDuration = defaultLoopDuration) {
        return make(input, std::vector<double>{reverbDuration}, loopDuration);
    }

    BRFlatFrequencyResponseReverb(Key, std::vector<double> values, double loopDuration)
        : BRKernelEffect(std::move(values)), loopDuration_(loopDuration) {}

protected:
    void unitAdoptedBeforeConnecting() override { unit()->initializeConstant(static_cast<float>(loopDuration_)); }

private:
    double loopDuration_;  // only until it is sent
};

using BRFlatFrequencyResponseReverbAudioUnit = BRKernelAudioUnit<BRFlatFrequencyResponseReverb>;
