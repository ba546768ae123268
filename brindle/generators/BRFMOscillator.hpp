/*
 * Ties the FM node to the shared kernel generator base through five indexed parameters and one
 * table. create() packs its scalars in index order and hands the table over separately. When the
 * base adopts a unit, the override at the end passes the stored table on, so the table has to be
 * in place from construction.
 */
#pragma once
// FM oscillator: a carrier at baseFrequency × carrierMultiplier modulated by a partner at
// baseFrequency × modulatingMultiplier, both read from the node's table. The presets set the
// four frequency values through the property setters; the amplitude stays.
#include "brindle/generators/BRKernelGenerator.hpp"

class BRFMOscillator : public BRKernelGenerator<BRFMOscillator> {
public:
    static constexpr const char* typeName = "FMOscillator";

    // The last argument is the value's position in the vector that create() builds, and its
    // address in the FMOscillator row of the generator table; the order has to agree in all three
    // places.
    BR_KERNEL_NODE_PARAMETER(baseFrequency, BaseFrequency, 0)
    BR_KERNEL_NODE_PARAMETER(carrierMultiplier, CarrierMultiplier, 1)
    BR_KERNEL_NODE_PARAMETER(modulatingMultiplier, ModulatingMultiplier, 2)
    BR_KERNEL_NODE_PARAMETER(modulationIndex, ModulationIndex, 3)
    BR_KERNEL_NODE_PARAMETER(amplitude, Amplitude, 4)

    static std::shared_ptr<BRFMOscillator> create() { return create(BRTable()); }
    static std::shared_ptr<BRFMOscillator> create(BRTable waveform, double baseFrequency = defaultBaseFrequency(),
                                                  double carrierMultiplier = defaultCarrierMultiplier(),
                                                  double modulatingMultiplier = defaultModulatingMultiplier(),
                                                  double modulationIndex = defaultModulationIndex(),
                                                  double amplitude = defaultAmplitude()) {
        return make(nullptr, std::move(waveform),
                    std::vector<double>{baseFrequency, carrierMultiplier, modulatingMultiplier, modulationIndex,
                                        amplitude});
    }

    // With base 200 the carrier runs at 200 × 90 = 18000 Hz and the modulator at 200 × 10 = 2000
    // Hz.
    void presetStunRay() { setPreset(200, 90, 10, 25); }
    void presetFogHorn() { setPreset(25, 10, 5, 10); }
    void presetBuzzer() { setPreset(400, 28, 0.5, 100); }
    // The modulator runs at 5 × 0.2 = 1 Hz under a carrier at 5 × 280 = 1400 Hz.
    void presetSpiral() { setPreset(5, 280, 0.2, 100); }
    void presetWobble() { setPreset(20, 10, 0.9, 20); }

    const BRTable& waveform() const { return waveform_; }

    BRFMOscillator(Key, BRTable waveform, std::vector<double> values)
        : BRKernelEffect(std::move(values)), waveform_(std::move(waveform)) {}

private:
    void setPreset(double base, double carrier, double modulating, double index) {
        setBaseFrequency(base);
        setCarrierMultiplier(carrier);
        setModulatingMultiplier(modulating);
        setModulationIndex(index);
    }
    void unitAdoptedBeforeConnecting() override {
        // Sending comes first because the bind call works on tables already sent.
        internalAU()->sendWaveform(waveform_);
        internalAU()->bindSentTables();
    }

    BRTable waveform_;
};

using BRFMOscillatorAudioUnit = BRKernelGeneratorUnit<BRFMOscillator>;
