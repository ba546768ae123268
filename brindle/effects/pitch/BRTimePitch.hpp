#pragma once
// The platform's time-and-pitch unit (AVAudioUnitTimePitch) in the bypass shape: `rate`
// (1/32 … 32), `pitch` in cents (±2400) and `overlap` (3 … 32); setters clamp, store and send
// at once, values given at creation are sent as they are. start() and stop() switch the unit's
// bypass, whatever the state; `isStarted` is the negation of the bypass.
#include "brindle/internals/BRNode.hpp"
#include "platform/avfoundation/AVAudioUnitTimePitch.hpp"

class BRTimePitch : public BRNode, public BRToggleable {
public:
    BRTimePitch(const std::shared_ptr<BRNode>& input, double rate, double pitch, double overlap);
    static std::shared_ptr<BRTimePitch> create(const std::shared_ptr<BRNode>& input = nullptr, double rate = 1,
                                               double pitch = 0, double overlap = 8) {
        return std::make_shared<BRTimePitch>(input, rate, pitch, overlap);
    }

    double rate() const { return rate_; }
    void setRate(double rate);
    double pitch() const { return pitch_; }
    void setPitch(double pitch);
    double overlap() const { return overlap_; }
    void setOverlap(double overlap);
    const std::shared_ptr<AVAudioUnitTimePitch>& timePitchAU() const { return timePitchAU_; }

    bool isStarted() const override { return !timePitchAU_->bypass(); }
    void start() override { timePitchAU_->setBypass(false); }
    void stop() override { timePitchAU_->setBypass(true); }

private:
    std::shared_ptr<AVAudioUnitTimePitch> timePitchAU_;
    double rate_, pitch_, overlap_;
};
