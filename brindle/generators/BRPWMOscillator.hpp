/*
 * Makes a generator node from five numbers, each reached through a numbered slot. The slot numbers
 * in the property lines and the order of the list in create() have to agree, as the values
 * themselves carry no names.
 */
#pragma once
// Pulse-width oscillator: a band-limited pulse of duty cycle `pulseWidth`, no table. Neither the
// node nor its kernel holds the values to the published ranges.
#include "brindle/generators/BRKernelGenerator.hpp"

class BRPWMOscillator : public BRKernelGenerator<BRPWMOscillator> {
public:
    static constexpr const char* typeName = "PWMOscillator";

    // Slot 2 is pulseWidth, which moves detuningOffset to 3 and detuningMultiplier to 4; in the
    // plain table oscillator they are 2 and 3.
    BR_KERNEL_NODE_PARAMETER(frequency, Frequency, 0)
    BR_KERNEL_NODE_PARAMETER(amplitude, Amplitude, 1)
    BR_KERNEL_NODE_PARAMETER(pulseWidth, PulseWidth, 2)
    BR_KERNEL_NODE_PARAMETER(detuningOffset, DetuningOffset, 3)
    BR_KERNEL_NODE_PARAMETER(detuningMultiplier, DetuningMultiplier, 4)

    static std::shared_ptr<BRPWMOscillator> create(double frequency = defaultFrequency(),
                                                   double amplitude = defaultAmplitude(),
                                                   double pulseWidth = defaultPulseWidth(),
                                                   double detuningOffset = defaultDetuningOffset(),
                                                   double detuningMultiplier = defaultDetuningMultiplier()) {
        // Follows the slots above: a swap here would, for example, start the oscillator with the
        // amplitude as its pulse width.
        return make(nullptr,
                    std::vector<double>{frequency, amplitude, pulseWidth, detuningOffset, detuningMultiplier});
    }

    BRPWMOscillator(Key, std::vector<double> values) : BRKernelEffect(std::move(values)) {}
};

using BRPWMOscillatorAudioUnit = BRKernelGeneratorUnit<BRPWMOscillator>;
