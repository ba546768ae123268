#pragma once
// Table oscillator kernel: the node's table played at frequency * detuningMultiplier +
// detuningOffset (one fused multiply-add in single precision; negative results are passed on).
// `init` stops the kernel and binds the table sent by then, so the `init` of render-resource
// allocation plays the node's table; without a table it plays silence.
// Parameters: 0 frequency 0…20000 (440), 1 amplitude 0…10 (1), 2 detuningOffset −1000…1000 (0),
// 3 detuningMultiplier 0.9…1.11 (1); 4 rampDuration.
#include "brindle/kernels/generators/BRGeneratorDSP.hpp"
#include "brindle/kernels/generators/BRKernelWaveform.hpp"

class BROscillatorDSP : public BRKitGeneratorDSP<BROscillatorDSP, sp_osc> {
public:
    static constexpr BRKernelParameter kParameters[] = {
        {0, 20000, 440}, {0, 10, 1}, {-1000, 1000, 0}, {0.9f, 1.11f, 1},
    };

    BROscillatorDSP() : BRKitGeneratorDSP(kParameters) {}

    void setupWaveform(std::uint32_t size) override { waveform.setUp(sp, size); }
    void setWaveformValue(std::uint32_t index, float value) override { waveform.write(index, value); }

    void setUpModule();
    float frame(const float* v);

    BRKernelWaveform waveform;
};

extern "C" BRDSPBase* createOscillatorDSP(int channelCount, double sampleRate);
