#pragma once
// Morphing oscillator: scans four tables. `index` counts tables (0 the first, 3 the last,
// fractions between) and is sent to the kernel as index / 3, the kernel's 0…1 position.
// The kernel has exactly four table slots: any other number of tables is refused with a log
// line and the node plays its default four (triangle, square, sine, sawtooth).
#include "brindle/generators/BRKernelGenerator.hpp"

class BRMorphingOscillator : public BRKernelGenerator<BRMorphingOscillator> {
public:
    static constexpr const char* typeName = "MorphingOscillator";
    static constexpr std::size_t kTableCount = 4;

    BR_KERNEL_NODE_PARAMETER(frequency, Frequency, 0)
    BR_KERNEL_NODE_PARAMETER(amplitude, Amplitude, 1)
    BR_KERNEL_NODE_PARAMETER(index, Index, 2)
    BR_KERNEL_NODE_PARAMETER(detuningOffset, DetuningOffset, 3)
    BR_KERNEL_NODE_PARAMETER(detuningMultiplier, DetuningMultiplier, 4)
    static double defaultPhase() { return 0; }

    // Triangle, square, sine and sawtooth of 4096 points.
    static std::vector<BRTable> defaultWaveforms();

    static std::shared_ptr<BRMorphingOscillator> create() { return create(defaultWaveforms()); }
    static std::shared_ptr<BRMorphingOscillator> create(std::vector<BRTable> waveformArray,
                                                        double frequency = defaultFrequency(),
                                                        double amplitude = defaultAmplitude(),
                                                        double index = defaultIndex(),
                                                        double detuningOffset = defaultDetuningOffset(),
                                                        double detuningMultiplier = defaultDetuningMultiplier(),
                                                        double phase = defaultPhase());

    const std::vector<BRTable>& waveformArray() const { return waveformArray_; }
    // Stored only; the kernel starts each table at its beginning.
    double phase() const { return phase_; }

    BRMorphingOscillator(Key, std::vector<BRTable> waveformArray, std::vector<double> values, double phase)
        : BRKernelEffect(std::move(values)), waveformArray_(std::move(waveformArray)), phase_(phase) {}

private:
    void unitAdoptedBeforeConnecting() override;
    AUValue unitValue(std::size_t i, double v) const override;

    std::vector<BRTable> waveformArray_;
    double phase_;
};

using BRMorphingOscillatorAudioUnit = BRKernelGeneratorUnit<BRMorphingOscillator>;
