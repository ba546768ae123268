#pragma once
// A node around one of the platform's built-in units in the mixer shape:
//   input → inputMixer → inputGain (dry) → mixer, and inputMixer → effectGain → unit → mixer.
// Connections made to the node land on `inputMixer`; its output is `mixer`. `dryWetMix` (0 … 1)
// sets the dry path to 1 − mix and the wet path to the mix; stop() keeps the mix in
// `lastKnownMix` and silences the wet path, start() restores it. Parameter setters clamp
// (at or below the lower bound gives it, above the upper bound gives it), store and send the
// value to the unit at once; values given at creation are stored and sent as they are (the unit
// holds them within its own range). `detach()` stops the node and takes every internal node that
// is still in an engine out of it, so a second call does nothing.
#include <memory>
#include <vector>

#include "brindle/internals/BRMixer.hpp"
#include "platform/avfoundation/AVAudioUnitEffect.hpp"

struct BRWrappedParameter {
    AudioUnitParameterID id;
    double lowerBound;
    double upperBound;
    double startValue;
};

// The setter's clamp of the wrappers.
double BRWrapperClamp(double value, double lowerBound, double upperBound);

class BRMixerShapedEffect : public BRNode, public BRToggleable {
public:
    std::shared_ptr<AVAudioNode> inputNode() const override { return inputMixer_->avAudioNode(); }

    double dryWetMix() const { return dryWetMix_; }
    void setDryWetMix(double mix);
    double lastKnownMix() const { return lastKnownMix_; }
    bool isStarted() const override { return isStarted_; }
    // A plain flag that start() and stop() read.
    void setIsStarted(bool started) { isStarted_ = started; }
    void start() override;
    void stop() override;
    void detach() override;

    const std::shared_ptr<AVAudioUnitEffect>& au() const { return internalEffect_; }
    const std::shared_ptr<AVAudioUnitEffect>& internalEffect() const { return internalEffect_; }
    const std::shared_ptr<BRMixer>& mixer() const { return mixer_; }
    const std::shared_ptr<BRMixer>& inputMixer() const { return inputMixer_; }
    const std::shared_ptr<BRMixer>& inputGain() const { return inputGain_; }
    const std::shared_ptr<BRMixer>& effectGain() const { return effectGain_; }

protected:
    // Builds the graph and sends `values` (in table order) as they are.
    BRMixerShapedEffect(const AudioComponentDescription& unit, std::vector<BRWrappedParameter> table,
                        std::vector<double> values, const std::shared_ptr<BRNode>& input);
    double value(std::size_t index) const { return values_[index]; }
    void setValue(std::size_t index, double value);
    // A read of the unit's parameter (0 when the read fails).
    double unitValue(AudioUnitParameterID id) const;

private:
    void send(std::size_t index) const;

    std::vector<BRWrappedParameter> table_;
    std::vector<double> values_;
    double dryWetMix_ = 1;
    double lastKnownMix_ = 1;
    std::shared_ptr<BRMixer> inputMixer_;
    std::shared_ptr<BRMixer> inputGain_;
    std::shared_ptr<BRMixer> mixer_;
    std::shared_ptr<BRMixer> effectGain_;
    std::shared_ptr<AVAudioUnitEffect> internalEffect_;
    bool isStarted_ = true;
};
