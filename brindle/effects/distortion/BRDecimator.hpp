#pragma once
// The platform's distortion unit as a decimator: decimation, rounding and the final mix (`mix`);
// creation turns the polynomial, ring-modulation and delay sections off.
#include "brindle/effects/BRUnitMixEffect.hpp"

class BRDecimator : public BRUnitMixEffect {
public:
    // "aufx"/"dist"/"appl", flags 0.
    static const AudioComponentDescription& ComponentDescription();
    static std::shared_ptr<BRDecimator> create(const std::shared_ptr<BRNode>& input = nullptr, double decimation = 0.5, double rounding = 0, double mix = 1) {
        return std::make_shared<BRDecimator>(input, std::vector<double>{decimation, rounding, mix});
    }

    double decimation() const { return value(0); }
    void setDecimation(double v) { setValue(0, v); }
    double rounding() const { return value(1); }
    void setRounding(double v) { setValue(1, v); }
    double mix() const { return value(2); }
    void setMix(double v) { setValue(2, v); }
    // Stops the node and takes its unit out of the engine; a node in no engine stays as it is.
    void detach() override { stopAndDetach(); }

    BRDecimator(const std::shared_ptr<BRNode>& input, std::vector<double> values);
};
