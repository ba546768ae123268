#pragma once
// Amplitude envelope: every channel is multiplied by one ADSR envelope driven by a gate. `start`
// opens the gate and `stop` closes it, so a stopped envelope releases toward silence rather than
// passing its input. Silent until the first `start`. Parameters, taken as they come:
// 0 attackDuration (0.1 s); 1 decayDuration (0.1 s); 2 sustainLevel (1); 3 releaseDuration
// (0.1 s); 4 rampDuration. The module is initialised by `reset`.
#include <atomic>

#include "brindle/internals/BRSoundpipeDSPBase.hpp"
#include "brindle/kernels/BRRampedDSP.hpp"
#include "platform/soundpipe/sp_adsr.hpp"

class BRAmplitudeEnvelopeDSP : public BRRampedDSP<BRSoundpipeDSPBase> {
public:
    static constexpr BRKernelParameter kParameters[] = {
        BRUnboundedParameter(0.1f),  // attackDuration
        BRUnboundedParameter(0.1f),  // decayDuration
        BRUnboundedParameter(1.0f),  // sustainLevel
        BRUnboundedParameter(0.1f),  // releaseDuration
    };

    BRAmplitudeEnvelopeDSP() : BRRampedDSP(kParameters) {}
    ~BRAmplitudeEnvelopeDSP() override;

    void init(std::int32_t channels, double rate) override;
    void deinit() override;
    void reset() override;
    void start() override;
    void stop() override;
    void process(std::uint32_t frames, std::uint32_t offset) override;

    float lastOutput() const { return output; }

private:
    sp_adsr* envelope = nullptr;
    std::atomic<float> gate{0.0f};
    float output = 0.0f;
};

extern "C" BRDSPBase* createAmplitudeEnvelopeDSP(int channelCount, double sampleRate);
