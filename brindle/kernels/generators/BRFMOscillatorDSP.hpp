#pragma once
// FM oscillator kernel over the node's table (a sine, usually): carrier at baseFrequency *
// carrierMultiplier, modulator at baseFrequency * modulatingMultiplier, modulationIndex the peak
// deviation over the modulator frequency. `init` stops the kernel and binds the table sent by then.
// Parameters: 0 baseFrequency 0…20000 (440), 1 carrierMultiplier 0…1000 (1), 2
// modulatingMultiplier 0…1000 (1), 3 modulationIndex 0…1000 (1), 4 amplitude 0…10 (1);
// 5 rampDuration.
#include "brindle/kernels/generators/BRGeneratorDSP.hpp"
#include "brindle/kernels/generators/BRKernelWaveform.hpp"

class BRFMOscillatorDSP : public BRKitGeneratorDSP<BRFMOscillatorDSP, sp_fosc> {
public:
    static constexpr BRKernelParameter kParameters[] = {
        {0, 20000, 440}, {0, 1000, 1}, {0, 1000, 1}, {0, 1000, 1}, {0, 10, 1},
    };

    BRFMOscillatorDSP() : BRKitGeneratorDSP(kParameters) {}

    void setupWaveform(std::uint32_t size) override { waveform.setUp(sp, size); }
    void setWaveformValue(std::uint32_t index, float value) override { waveform.write(index, value); }

    void setUpModule();
    float frame(const float* v);

    BRKernelWaveform waveform;
};

extern "C" BRDSPBase* createFMOscillatorDSP(int channelCount, double sampleRate);
