#pragma once
// A node's playback position, kept from the times its output renders: started, the position is
// the time since `baseTime`; stopped, it is `idleTime`. Every start, timed or not, resumes from
// `idleTime`. Main thread only.
#include <memory>

#include "brindle/internals/BRConnection.hpp"
#include "brindle/internals/BRTiming.hpp"

class BRNodeTiming : public BRTiming {
public:
    BRNodeTiming() = delete;
    explicit BRNodeTiming(const std::shared_ptr<BROutput>& node) : node_(node) {}

    bool isStarted() const override { return baseTime_ != nullptr; }
    // Nothing when started already, when the node is gone or its output has not rendered yet.
    // Untimed, the position is `idleTime` one IO buffer after the last render.
    void start(const std::shared_ptr<AVAudioTime>& at) override;
    void start() { start(nullptr); }
    void stop() override;
    // Stops a running timing.
    void setPosition(double position) override;
    double position(const std::shared_ptr<AVAudioTime>& at) const override;
    std::shared_ptr<AVAudioTime> audioTime(double position) const override;

    double currentTime() const { return position(nullptr); }
    void setCurrentTime(double time) { setPosition(time); }

    std::shared_ptr<BROutput> node() const { return node_.lock(); }
    double idleTime() const { return idleTime_; }
    const std::shared_ptr<AVAudioTime>& baseTime() const { return baseTime_; }

private:
    std::weak_ptr<BROutput> node_;
    double idleTime_ = 0;
    std::shared_ptr<AVAudioTime> baseTime_;
};
