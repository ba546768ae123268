#pragma once
// Pitch and amplitude of the device microphone, outside any graph (see BRMicrophoneTrackerEngine).
// Hop size and peak count outside 0 … 4,294,967,295 are clamped, with a log line.
#include <cstdint>
#include <memory>

#include "brindle/kernels/trackers/BRMicrophoneTrackerEngine.hpp"

class BRMicrophoneTracker {
public:
    explicit BRMicrophoneTracker(std::int64_t hopSize = 4096, std::int64_t peakCount = 20);

    double amplitude() const { return engine_->amplitude(); }
    double frequency() const { return engine_->frequency(); }
    void start() { engine_->start(); }
    void stop() { engine_->stop(); }
    const std::shared_ptr<BRMicrophoneTrackerEngine>& engine() const { return engine_; }

private:
    std::shared_ptr<BRMicrophoneTrackerEngine> engine_;
};
