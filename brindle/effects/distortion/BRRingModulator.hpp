#pragma once
// The platform's distortion unit as a ring modulator: two frequencies, their balance and the final
// mix (`mix`); creation turns the ring modulation fully on.
#include "brindle/effects/BRUnitMixEffect.hpp"

class BRRingModulator : public BRUnitMixEffect {
public:
    // "aufx"/"dist"/"appl", flags 0.
    static const AudioComponentDescription& ComponentDescription();
    static std::shared_ptr<BRRingModulator> create(const std::shared_ptr<BRNode>& input = nullptr, double frequency1 = 100, double frequency2 = 100, double balance = 0.5, double mix = 1) {
        return std::make_shared<BRRingModulator>(input, std::vector<double>{frequency1, frequency2, balance, mix});
    }

    double frequency1() const { return value(0); }
    void setFrequency1(double v) { setValue(0, v); }
    double frequency2() const { return value(1); }
    void setFrequency2(double v) { setValue(1, v); }
    double balance() const { return value(2); }
    void setBalance(double v) { setValue(2, v); }
    double mix() const { return value(3); }
    void setMix(double v) { setValue(3, v); }
    // Stops the node and takes its unit out of the engine; a node in no engine stays as it is.
    void detach() override { stopAndDetach(); }

    BRRingModulator(const std::shared_ptr<BRNode>& input, std::vector<double> values);
};
