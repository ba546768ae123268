#pragma once
// A player whose speed and pitch change independently: a time-pitch node sits between the
// source and the fader while the rate or the pitch is away from neutral (rate 1, pitch 0), and
// is removed again when the setters bring both back.
#include <memory>

#include "brindle/effects/pitch/BRTimePitch.hpp"
#include "brindle/playback/BRPlayer.hpp"

class BRDynamicPlayer : public BRPlayer {
public:
    static std::shared_ptr<BRDynamicPlayer> create(std::shared_ptr<AVAudioFile> audioFile = nullptr);
    BRDynamicPlayer() = default;

    const std::shared_ptr<BRTimePitch>& timePitchNode() const { return timePitchNode_; }
    double rate() const override { return timePitchNode_ ? timePitchNode_->rate() : 1.0; }
    void setRate(double rate);
    double pitch() const { return timePitchNode_ ? timePitchNode_->pitch() : 0.0; }
    void setPitch(double pitch);
    void createTimePitch();
    void removeTimePitch();

    void initialize(bool restartIfPlaying) override;
    void connectNodes() override;
    using BRPlayer::play;
    void play(double from, double to, std::shared_ptr<AVAudioTime> at, std::optional<std::uint64_t> hostTime) override;
    void stop() override;
    void detach() override;

private:
    std::shared_ptr<BRTimePitch> timePitchNode_;
};
