#pragma once
// Stereo delay of up to 2 s over the voice engine's stereo echo. Parameters: 0 time 0…2 s (0.5);
// 1 feedback 0…1 (0), looped at most 0.95 so echoes die away; 2 dryWetMix 0…1 (0.5), the weight
// of the dry input (1 passes the input, 0 gives only the echo); 3 pingPong, on above 0.5, no
// ramp; 4 rampDuration. The ramps advance at every eighth sample time, so any split of the cycles
// renders the same samples. A mono stream feeds both lines and keeps the left output; channels
// past the second pass unchanged.
#include <atomic>
#include <limits>

#include "brindle/internals/BRDSPBase.hpp"
#include "brindle/kernels/BRRampedDSP.hpp"
#include "brindle/samplers/core/StereoDelay.hpp"

class BRStereoDelayDSP : public BRRampedDSP<BRDSPBase> {
public:
    static constexpr AUParameterAddress kPingPongAddress = 3;
    static constexpr AUParameterAddress kRampDurationAddress = 4;
    static constexpr float kMaximumTime = 2.0f;
    static constexpr BRKernelParameter kParameters[] = {
        {0.0f, kMaximumTime, 0.5f},  // time
        {0.0f, 1.0f, 0.0f},          // feedback
        {0.0f, 1.0f, 0.5f},          // dryWetMix
    };

    BRStereoDelayDSP() : BRRampedDSP(kParameters, kRampDurationAddress) {}
    void init(std::int32_t channels, double rate) override;
    void deinit() override { delay.deinit(); }
    void clear() override { delay.clear(); }
    void setParameter(AUParameterAddress address, float value, bool immediate) override;
    float getParameter(AUParameterAddress address) override;
    void process(std::uint32_t frames, std::uint32_t offset) override;

private:
    BrindleCore::StereoDelay delay;
    std::atomic<bool> pingPong{false};
    float delayTime = std::numeric_limits<float>::quiet_NaN();  // last given to the delay, seconds
};

extern "C" BRDSPBase* createStereoDelayDSP(int channelCount, double sampleRate);
