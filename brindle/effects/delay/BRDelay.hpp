#pragma once
// The platform's delay (AVAudioUnitDelay) in the unit-mix shape: `time` (seconds, at or below 0
// gives 0; the unit holds it within its 2-second line), `feedback` (0 … 1, sent in percent),
// `lowPassCutoff` (hertz, at or below 0 gives 0) and `dryWetMix`, kept as given and sent clamped
// to 0 … 1 in percent.
#include "brindle/effects/BRUnitMixEffect.hpp"
#include "platform/avfoundation/AVAudioUnitDelay.hpp"

class BRDelay : public BRUnitMixEffect {
public:
    static std::shared_ptr<BRDelay> create(const std::shared_ptr<BRNode>& input = nullptr, double time = 1,
                                           double feedback = 0.5, double lowPassCutoff = 15000,
                                           double dryWetMix = 0.5) {
        return std::make_shared<BRDelay>(input, std::vector<double>{time, feedback, lowPassCutoff, dryWetMix});
    }

    double time() const { return value(0); }
    void setTime(double v) { setValue(0, v); }
    double feedback() const { return value(1); }
    void setFeedback(double v) { setValue(1, v); }
    double lowPassCutoff() const { return value(2); }
    void setLowPassCutoff(double v) { setValue(2, v); }
    double dryWetMix() const { return value(3); }
    void setDryWetMix(double v) { setValue(3, v); }
    std::shared_ptr<AVAudioUnitDelay> delayAU() const { return std::static_pointer_cast<AVAudioUnitDelay>(au()); }

    void presetShortDelay();
    void presetDenseLongDelay();
    void presetElectricCircuitsDelay();
    // Prints the current values as a new preset to standard output.
    void printCurrentValuesAsPreset() const;

    BRDelay(const std::shared_ptr<BRNode>& input, std::vector<double> values)
        : BRUnitMixEffect(std::make_shared<AVAudioUnitDelay>(),
                          {{0, 0}, {1, 0, 1, 100}, {2, 0}, {3, 0, 1, 100, true}}, std::move(values), 3, 0.5, input) {}
};
