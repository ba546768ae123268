#pragma once
// The platform's variable-speed unit (AVAudioUnitVarispeed) in the bypass shape: `rate`
// 0.25 … 4, clamped, stored and sent at once (the creation value as it is). stop() keeps the rate
// in `lastKnownRate` and sets 1; start() restores it. The node counts as started while its rate is
// not 1, so a stop() of a node already at 1 keeps the rate it remembers.
#include "brindle/internals/BRNode.hpp"
#include "platform/avfoundation/AVAudioUnitVarispeed.hpp"

class BRVariSpeed : public BRNode, public BRToggleable {
public:
    BRVariSpeed(const std::shared_ptr<BRNode>& input, double rate);
    static std::shared_ptr<BRVariSpeed> create(const std::shared_ptr<BRNode>& input = nullptr, double rate = 1) {
        return std::make_shared<BRVariSpeed>(input, rate);
    }

    double rate() const { return rate_; }
    void setRate(double rate);
    double lastKnownRate() const { return lastKnownRate_; }
    const std::shared_ptr<AVAudioUnitVarispeed>& variSpeedAU() const { return variSpeedAU_; }

    bool isStarted() const override { return rate_ != 1.0; }
    void start() override { setRate(lastKnownRate_); }
    void stop() override;

private:
    std::shared_ptr<AVAudioUnitVarispeed> variSpeedAU_;
    double rate_, lastKnownRate_;
};
