#pragma once
// Morphing oscillator kernel over four tables: `index` 0 plays the first table and 1 the last,
// crossfading between neighbours; above 1 its fractional part counts, except exactly 1. `init`
// stops the kernel and makes the module without tables; `reset` (run at render-resource
// allocation) binds the four tables sent by then. Tables of unequal size, a missing table or a
// table number past 3 leave the module refused and the kernel silent.
// Parameters: 0 frequency 0…22050 (440), 1 amplitude 0…1 (0.5), 2 index 0…1000 (0),
// 3 detuningOffset −1000…1000 (0), 4 detuningMultiplier 0.9…1.11 (1); 5 rampDuration.
#include <array>

#include "brindle/kernels/generators/BRGeneratorDSP.hpp"
#include "brindle/kernels/generators/BRKernelWaveform.hpp"

class BRMorphingOscillatorDSP : public BRKitGeneratorDSP<BRMorphingOscillatorDSP, sp_oscmorph> {
public:
    static constexpr std::uint32_t kTables = 4;
    static constexpr BRKernelParameter kParameters[] = {
        {0, 22050, 440}, {0, 1, 0.5f}, {0, 1000, 0}, {-1000, 1000, 0}, {0.9f, 1.11f, 1},
    };

    BRMorphingOscillatorDSP() : BRKitGeneratorDSP(kParameters) {}

    void reset() override;
    void setupIndividualWaveform(std::uint32_t waveform, std::uint32_t size) override;
    void setIndividualWaveformValue(std::uint32_t waveform, std::uint32_t index, float value) override;

    void setUpModule() { stop(); }
    float frame(const float* v);

    std::array<BRKernelWaveform, kTables> waveforms;
};

extern "C" BRDSPBase* createMorphingOscillatorDSP(int channelCount, double sampleRate);
