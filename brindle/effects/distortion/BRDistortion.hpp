#pragma once
// The platform's distortion unit with all sixteen parameters, in the unit-mix shape (mix: `finalMix`).
// Mixes and terms are 0 … 1 here and sent in percent.
#include "brindle/effects/BRUnitMixEffect.hpp"

class BRDistortion : public BRUnitMixEffect {
public:
    // "aufx"/"dist"/"appl", flags 0.
    static const AudioComponentDescription& ComponentDescription();
    static std::shared_ptr<BRDistortion> create(const std::shared_ptr<BRNode>& input = nullptr, double delay = 0.1, double decay = 1, double delayMix = 0.5, double decimation = 0.5, double rounding = 0, double decimationMix = 0.5, double linearTerm = 0.5, double squaredTerm = 0.5, double cubicTerm = 0.5, double polynomialMix = 0.5, double ringModFreq1 = 100, double ringModFreq2 = 100, double ringModBalance = 0.5, double ringModMix = 0, double softClipGain = -6, double finalMix = 0.5) {
        return std::make_shared<BRDistortion>(input, std::vector<double>{delay, decay, delayMix, decimation, rounding, decimationMix, linearTerm, squaredTerm, cubicTerm, polynomialMix, ringModFreq1, ringModFreq2, ringModBalance, ringModMix, softClipGain, finalMix});
    }

    double delay() const { return value(0); }
    void setDelay(double v) { setValue(0, v); }
    double decay() const { return value(1); }
    void setDecay(double v) { setValue(1, v); }
    double delayMix() const { return value(2); }
    void setDelayMix(double v) { setValue(2, v); }
    double decimation() const { return value(3); }
    void setDecimation(double v) { setValue(3, v); }
    double rounding() const { return value(4); }
    void setRounding(double v) { setValue(4, v); }
    double decimationMix() const { return value(5); }
    void setDecimationMix(double v) { setValue(5, v); }
    double linearTerm() const { return value(6); }
    void setLinearTerm(double v) { setValue(6, v); }
    double squaredTerm() const { return value(7); }
    void setSquaredTerm(double v) { setValue(7, v); }
    double cubicTerm() const { return value(8); }
    void setCubicTerm(double v) { setValue(8, v); }
    double polynomialMix() const { return value(9); }
    void setPolynomialMix(double v) { setValue(9, v); }
    double ringModFreq1() const { return value(10); }
    void setRingModFreq1(double v) { setValue(10, v); }
    double ringModFreq2() const { return value(11); }
    void setRingModFreq2(double v) { setValue(11, v); }
    double ringModBalance() const { return value(12); }
    void setRingModBalance(double v) { setValue(12, v); }
    double ringModMix() const { return value(13); }
    void setRingModMix(double v) { setValue(13, v); }
    double softClipGain() const { return value(14); }
    void setSoftClipGain(double v) { setValue(14, v); }
    double finalMix() const { return value(15); }
    void setFinalMix(double v) { setValue(15, v); }
    // Stops the node and takes its unit out of the engine; a node in no engine stays as it is.
    void detach() override { stopAndDetach(); }

    void presetInfiniteDistortionWall();
    // Logs the current values as a new preset, one line per call.
    void printCurrentValuesAsPreset() const;

    BRDistortion(const std::shared_ptr<BRNode>& input, std::vector<double> values);
};
