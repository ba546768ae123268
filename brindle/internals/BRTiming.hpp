#pragma once
// A playback position that can be started at an audio time, stopped, moved while stopped and
// lined up with others. Positions are in seconds.
#include <memory>
#include <vector>

#include "platform/avfoundation/AVAudioTime.hpp"

class BRTiming {
public:
    virtual ~BRTiming() = default;
    virtual bool isStarted() const = 0;
    // At the time, or as soon as possible for null.
    virtual void start(const std::shared_ptr<AVAudioTime>& at) = 0;
    // Keeps the position.
    virtual void stop() = 0;
    virtual void setPosition(double position) = 0;
    // At the time, or now for null.
    virtual double position(const std::shared_ptr<AVAudioTime>& at) const = 0;
    // The audio time at which the position is (or was) reached; null when it cannot be told.
    virtual std::shared_ptr<AVAudioTime> audioTime(double position) const = 0;
    // Getting ready to start; nothing by default.
    virtual void prepare() {}

    // Stops, positions and prepares each object in order, then starts all of them one IO buffer
    // after the engine's last render (or after now, before any render) and returns that time.
    static std::shared_ptr<AVAudioTime> syncStart(const std::vector<std::shared_ptr<BRTiming>>& others,
                                                  double position);
    // Stops this one and, when the other runs, starts it in step with the other at the time (one
    // IO buffer after the last render for null).
    void synchronizeWith(const BRTiming& other, const std::shared_ptr<AVAudioTime>& audioTime);

    // The engine's last render, or now before any.
    static std::shared_ptr<AVAudioTime> referenceTime();
};
