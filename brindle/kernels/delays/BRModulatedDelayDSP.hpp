#pragma once
// The chorus and flanger kernel over the modulated-delay engine. Parameters, taken as they come:
// 0 frequency of the oscillator (1 Hz); 1 depth (0); 2 feedback of both lines (0), modulated by
// ±5 % at the oscillator frequency; 3 dryWetMix, the weight of the delayed signal (chorus 0.25,
// flanger 0.5); 4 rampDuration; 5 chorusMode 0…3 (modes 1 to 3 offset the right line's
// feedback modulation). The ramps advance at every eighth sample time, as the other kernels'.
// The factories do not run `init`: the engine works from the unit's render-resource allocation.
#include <atomic>

#include "brindle/internals/BRDSPBase.hpp"
#include "brindle/kernels/BRRampedDSP.hpp"
#include "brindle/kernels/delays/BRModulatedDelay.hpp"

// The ranges the chorus and flanger nodes apply.
constexpr float kBRChorus_MinFrequency = 0.1f, kBRChorus_MaxFrequency = 10.0f;
constexpr float kBRChorus_MinDepth = 0.0f, kBRChorus_MaxDepth = 1.0f;
constexpr float kBRChorus_MinFeedback = 0.0f, kBRChorus_MaxFeedback = 0.95f;
constexpr float kBRChorus_MinDryWetMix = 0.0f, kBRChorus_MaxDryWetMix = 1.0f;
constexpr float kBRChorus_DefaultFrequency = 1.0f, kBRChorus_DefaultDepth = 0.25f;
constexpr float kBRChorus_DefaultFeedback = 0.0f, kBRChorus_DefaultDryWetMix = 0.25f;
constexpr float kBRFlanger_MinFrequency = 0.1f, kBRFlanger_MaxFrequency = 10.0f;
constexpr float kBRFlanger_MinDepth = 0.0f, kBRFlanger_MaxDepth = 1.0f;
constexpr float kBRFlanger_MinFeedback = -0.95f, kBRFlanger_MaxFeedback = 0.95f;
constexpr float kBRFlanger_MinDryWetMix = 0.0f, kBRFlanger_MaxDryWetMix = 1.0f;
constexpr float kBRFlanger_DefaultFrequency = 1.0f, kBRFlanger_DefaultDepth = 0.25f;
constexpr float kBRFlanger_DefaultFeedback = 0.0f, kBRFlanger_DefaultDryWetMix = 0.5f;

class BRModulatedDelayDSP : public BRRampedDSP<BRDSPBase>, public BRModulatedDelay {
public:
    static constexpr AUParameterAddress kRampDurationAddress = 4;
    static constexpr AUParameterAddress kChorusModeAddress = 5;
    static constexpr BRKernelParameter kChorusParameters[] = {
        BRUnboundedParameter(1.0f),   // frequency
        BRUnboundedParameter(0.0f),   // depth
        BRUnboundedParameter(0.0f),   // feedback
        BRUnboundedParameter(0.25f),  // dryWetMix
    };
    static constexpr BRKernelParameter kFlangerParameters[] = {
        BRUnboundedParameter(1.0f),  // frequency
        BRUnboundedParameter(0.0f),  // depth
        BRUnboundedParameter(0.0f),  // feedback
        BRUnboundedParameter(0.5f),  // dryWetMix
    };

    explicit BRModulatedDelayDSP(BRModulatedDelayType type);
    void init(std::int32_t channels, double rate) override;
    void deinit() override { BRModulatedDelay::deinit(); }
    void setParameter(AUParameterAddress address, float value, bool immediate) override;
    float getParameter(AUParameterAddress address) override;
    void process(std::uint32_t frames, std::uint32_t offset) override;

private:
    std::atomic<std::int32_t> chorusMode{0};
};

extern "C" BRDSPBase* createChorusDSP(int channelCount, double sampleRate);
extern "C" BRDSPBase* createFlangerDSP(int channelCount, double sampleRate);
