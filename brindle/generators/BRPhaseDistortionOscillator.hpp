/*
 * Makes a generator node from a table and five numbered values. The node stores the table first
 * and passes it on when its audio unit is adopted, before the unit is connected. The values go to
 * the base by position, so create() has to follow the slot numbers of the property lines.
 */
#pragma once
// Phase-distortion oscillator: the node's table read through a phase bent by `phaseDistortion`
// (0 is none). Neither the node nor its kernel holds the values to the published ranges.
#include "brindle/generators/BRKernelGenerator.hpp"

class BRPhaseDistortionOscillator : public BRKernelGenerator<BRPhaseDistortionOscillator> {
public:
    static constexpr const char* typeName = "PhaseDistortionOscillator";

    BR_KERNEL_NODE_PARAMETER(frequency, Frequency, 0)
    BR_KERNEL_NODE_PARAMETER(amplitude, Amplitude, 1)
    BR_KERNEL_NODE_PARAMETER(phaseDistortion, PhaseDistortion, 2)
    BR_KERNEL_NODE_PARAMETER(detuningOffset, DetuningOffset, 3)
    BR_KERNEL_NODE_PARAMETER(detuningMultiplier, DetuningMultiplier, 4)

    static std::shared_ptr<BRPhaseDistortionOscillator> create() { return create(BRTable()); }
    // The waveform has no default, which keeps a call without arguments unambiguous: it can match
    // only the overload above.
    static std::shared_ptr<BRPhaseDistortionOscillator> create(
        BRTable waveform, double frequency = defaultFrequency(), double amplitude = defaultAmplitude(),
        double phaseDistortion = defaultPhaseDistortion(), double detuningOffset = defaultDetuningOffset(),
        double detuningMultiplier = defaultDetuningMultiplier()) {
        return make(nullptr, std::move(waveform),
                    std::vector<double>{frequency, amplitude, phaseDistortion, detuningOffset, detuningMultiplier});
    }

    const BRTable& waveform() const { return waveform_; }

    // The table has to be stored by now, since the hook below reads waveform_ when the unit
    // arrives.
    BRPhaseDistortionOscillator(Key, BRTable waveform, std::vector<double> values)
        : BRKernelEffect(std::move(values)), waveform_(std::move(waveform)) {}

private:
    // Sends the table and then binds what was sent; binding first would come before this table had
    // been handed over.
    void unitAdoptedBeforeConnecting() override {
        internalAU()->sendWaveform(waveform_);
        internalAU()->bindSentTables();
    }

    BRTable waveform_;
};

using BRPhaseDistortionOscillatorAudioUnit = BRKernelGeneratorUnit<BRPhaseDistortionOscillator>;
