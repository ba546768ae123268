#pragma once
// A node that is one of the platform's built-in units itself, its dry/wet mix being one of the
// unit's own parameters (the unit-mix shape). Setters clamp (at or below the lower bound gives
// it, above the upper bound gives it), store and send value × scale to the unit's parameter at
// once; a parameter that keeps its value as given stores it unclamped and sends it clamped.
// Values given at creation are stored and sent as they are. stop() keeps the mix in
// `lastKnownMix` and sets it to 0 (the unit then passes its input dry); start() restores it.
#include <limits>
#include <memory>
#include <vector>

#include "brindle/internals/BRNode.hpp"
#include "platform/avfoundation/AVAudioUnitEffect.hpp"

struct BRUnitMixParameter {
    AudioUnitParameterID id;
    double lowerBound = -std::numeric_limits<double>::infinity();
    double upperBound = std::numeric_limits<double>::infinity();
    double scale = 1;
    bool keepsValueAsGiven = false;
};

class BRUnitMixEffect : public BRNode, public BRToggleable {
public:
    bool isStarted() const override { return isStarted_; }
    // A plain flag that start() and stop() read.
    void setIsStarted(bool started) { isStarted_ = started; }
    void start() override;
    void stop() override;
    double lastKnownMix() const { return lastKnownMix_; }
    const std::shared_ptr<AVAudioUnitEffect>& au() const { return unit_; }

protected:
    // `fixedBefore` and `fixedAfter` are (ID, value) pairs sent around the parameters at creation.
    BRUnitMixEffect(std::shared_ptr<AVAudioUnitEffect> unit, std::vector<BRUnitMixParameter> table,
                    std::vector<double> values, std::size_t mixIndex, double lastKnownMix,
                    const std::shared_ptr<BRNode>& input,
                    const std::vector<std::pair<AudioUnitParameterID, float>>& fixedBefore = {},
                    const std::vector<std::pair<AudioUnitParameterID, float>>& fixedAfter = {});
    double value(std::size_t index) const { return values_[index]; }
    void setValue(std::size_t index, double value);
    // Stops the node and takes the unit out of its engine, when it is in one.
    void stopAndDetach();

private:
    void send(std::size_t index, double value) const;

    std::shared_ptr<AVAudioUnitEffect> unit_;
    std::vector<BRUnitMixParameter> table_;
    std::vector<double> values_;
    std::size_t mixIndex_;
    double lastKnownMix_;
    bool isStarted_ = true;
};
