#pragma once
// Table-lookup oscillator: the node's table played at frequency × detuningMultiplier +
// detuningOffset. Silent until `start()` once the engine has allocated the unit's resources.
// The table is sent only while the node is made; later changes to it do not reach the kernel.
#include "brindle/generators/BRKernelGenerator.hpp"

class BROscillator : public BRKernelGenerator<BROscillator> {
public:
    static constexpr const char* typeName = "Oscillator";

    BR_KERNEL_NODE_PARAMETER(frequency, Frequency, 0)
    BR_KERNEL_NODE_PARAMETER(amplitude, Amplitude, 1)
    BR_KERNEL_NODE_PARAMETER(detuningOffset, DetuningOffset, 2)
    BR_KERNEL_NODE_PARAMETER(detuningMultiplier, DetuningMultiplier, 3)

    // A 4096-point sine at 440 Hz, amplitude 1, no detuning.
    static std::shared_ptr<BROscillator> create() { return create(BRTable()); }
    static std::shared_ptr<BROscillator> create(BRTable waveform, double frequency = defaultFrequency(),
                                                double amplitude = defaultAmplitude(),
                                                double detuningOffset = defaultDetuningOffset(),
                                                double detuningMultiplier = defaultDetuningMultiplier()) {
        return make(nullptr, std::move(waveform),
                    std::vector<double>{frequency, amplitude, detuningOffset, detuningMultiplier});
    }

    const BRTable& waveform() const { return waveform_; }

    BROscillator(Key, BRTable waveform, std::vector<double> values)
        : BRKernelEffect(std::move(values)), waveform_(std::move(waveform)) {}

private:
    void unitAdoptedBeforeConnecting() override {
        internalAU()->sendWaveform(waveform_);
        internalAU()->bindSentTables();
    }

    BRTable waveform_;
};

using BROscillatorAudioUnit = BRKernelGeneratorUnit<BROscillator>;
