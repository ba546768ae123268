#pragma once
// Timed parameter changes played into one audio unit with sample accuracy. A timeline tap runs
// before every render of the unit's node; each point that falls due in the coming cycle is
// scheduled once through the unit's schedule block: on its exact frame when due in the cycle, at
// the cycle's start when already late.
//
// Threads: points are added, cleared and the timeline started and stopped on the driving thread;
// the render thread scans the points. A point is written before the raised count is published
// (release/acquire), and a clear waits for a scan in progress to end before it wipes the store,
// so the render thread never sees a half-written point or a half-done clear. Nothing on the
// render side allocates or waits.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "brindle/sequencing/BRTimelineTap.hpp"
#include "platform/audiotoolbox/AUAudioUnit.hpp"
#include "platform/avfoundation/AVAudioTime.hpp"
#include "platform/avfoundation/AVAudioUnit.hpp"

struct AutomationPoint {
    AUParameterAddress address = 0;
    AUValue value = 0;
    // Timeline sample time at which the change starts; AUEventSampleTimeImmediate for at once.
    AUEventSampleTime sampleTime = 0;
    AUEventSampleTime anchorTime = 0;  // kept with the point only
    AUAudioFrameCount rampDuration = 0;
    bool triggered = false;
};

class BRParameterAutomation {
public:
    static constexpr std::size_t kCapacity = 2048;
    // The list holds one point less than its store.
    static constexpr std::int32_t kMaximumPoints = 2047;

    BRParameterAutomation(std::shared_ptr<AUAudioUnit> auAudioUnit, std::shared_ptr<AVAudioUnit> avAudioUnit);
    ~BRParameterAutomation();
    BRParameterAutomation(const BRParameterAutomation&) = delete;
    BRParameterAutomation& operator=(const BRParameterAutomation&) = delete;

    // `time` is counted from the timeline's last render; either may be null.
    void startAutomationAt(const std::shared_ptr<AVAudioTime>& time, const std::shared_ptr<AVAudioTime>& duration);
    // Stops the timeline when it runs and, in every case, clears the points.
    void stopAutomation();
    void addPoint(AUParameterAddress address, AUValue value, AUEventSampleTime sampleTime,
                  AUEventSampleTime anchorTime, AUAudioFrameCount rampDuration);
    // Refused with a log line once the list is full.
    void addPoint(const AutomationPoint& point);
    void clear();
    // Moves points that lie before the time (other than immediate or 0 ones) to it.
    void validatePoints(const std::shared_ptr<AVAudioTime>& time);

    // The block the tap calls on the render thread.
    const BRTimelineBlock& timelineBlock() const { return timelineBlock_; }

    std::int32_t numberOfPoints() const;
    // A copy of the points in use.
    std::vector<AutomationPoint> points() const;
    BRTimelineTap* tap() const { return tap_.get(); }
    const std::shared_ptr<AUAudioUnit>& auAudioUnit() const { return auAudioUnit_; }
    const std::shared_ptr<AVAudioUnit>& avAudioUnit() const { return avAudioUnit_; }
    double lastRenderTime() const { return lastRenderTime_; }
    const std::shared_ptr<AVAudioTime>& anchorTime() const { return anchorTime_; }
    std::int64_t endTime() const { return endTime_; }

private:
    // Shared with the tap's block, which may outlive this object on the render side.
    struct Store {
        struct Slot {
            AUParameterAddress address = 0;
            AUValue value = 0;
            std::atomic<AUEventSampleTime> sampleTime{0};
            AUEventSampleTime anchorTime = 0;
            AUAudioFrameCount rampDuration = 0;
            std::atomic<bool> triggered{false};
        };
        std::array<Slot, kCapacity> slots;
        std::atomic<std::int32_t> count{0};
        std::atomic<bool> scanning{false};
        AUScheduleParameterBlock schedule;

        // One timeline segment: `frames` frames from position timeStamp.mSampleTime, `offset`
        // frames into the buffer.
        void scan(const AudioTimeStamp& timeStamp, AUAudioFrameCount offset, AUAudioFrameCount frames);
    };

    std::shared_ptr<Store> store_;
    BRTimelineBlock timelineBlock_;
    std::shared_ptr<BRTimelineTap> tap_;
    std::shared_ptr<AUAudioUnit> auAudioUnit_;
    std::shared_ptr<AVAudioUnit> avAudioUnit_;
    double lastRenderTime_ = 0;
    std::shared_ptr<AVAudioTime> anchorTime_;
    std::int64_t endTime_ = 0;
};
