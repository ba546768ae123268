#pragma once
// Phase-distortion oscillator kernel: a phasor at frequency * detuningMultiplier + detuningOffset
// (fused multiply-add), bent by the phase-distortion module, reads the node's table; the sample is
// amplitude times the table value. Values are taken as they come (no bounds; the module holds the
// amount to just inside −1…1). `init` stops the kernel and binds the table sent by then.
// Parameters: 0 frequency (440), 1 amplitude (1), 2 phaseDistortion (0), 3 detuningOffset (0),
// 4 detuningMultiplier (1); 5 rampDuration.
#include "brindle/kernels/generators/BRGeneratorDSP.hpp"
#include "brindle/kernels/generators/BRKernelWaveform.hpp"

class BRPhaseDistortionOscillatorDSP : public BRKitGeneratorDSP<BRPhaseDistortionOscillatorDSP, sp_tabread> {
public:
    static constexpr BRKernelParameter kParameters[] = {
        BRUnboundedParameter(440), BRUnboundedParameter(1), BRUnboundedParameter(0),
        BRUnboundedParameter(0),   BRUnboundedParameter(1),
    };

    BRPhaseDistortionOscillatorDSP() : BRKitGeneratorDSP(kParameters) {}
    ~BRPhaseDistortionOscillatorDSP() override { destroyShapers(); }

    void setupWaveform(std::uint32_t size) override { waveform.setUp(sp, size); }
    void setWaveformValue(std::uint32_t index, float value) override { waveform.write(index, value); }
    void deinit() override;

    void setUpModule();
    float frame(const float* v);

    BRKernelWaveform waveform;

private:
    void destroyShapers();

    sp_phasor* phasor_ = nullptr;
    sp_pdhalf* distortion_ = nullptr;
};

extern "C" BRDSPBase* createPhaseDistortionOscillatorDSP(int channelCount, double sampleRate);
