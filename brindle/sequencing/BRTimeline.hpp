#pragma once
// A render-driven clock in samples. The driving thread starts, stops and positions it through
// a fixed command queue; the render side applies the commands at the start of each cycle and
// reports where the cycle lies in timeline time.
//
// - A position is set at a time stamp: from there the position grows one per rendered sample.
// - A start at a time stamp runs the timeline from that stamp; a cycle holding the stamp already
//   counts as running (its timeline time is negative before the stamp), so events placed at
//   timeline time 0 land on the start's exact frame.
// - A stop keeps the position reached at the start of the cycle that applies it.
// - `lastRenderTimeStamp` is the stamp just past the last rendered cycle, so a start "now" begins
//   with the next cycle.
#include <atomic>
#include <cstdint>

#include "platform/audiotoolbox/AURenderEvent.hpp"
#include "platform/audiotoolbox/AudioStreamBasicDescription.hpp"
#include "platform/audiotoolbox/AudioTimeStamp.hpp"
#include "platform/audiotoolbox/MPSCQueue.hpp"

class BRTimeline {
public:
    explicit BRTimeline(const AudioStreamBasicDescription& format);

    const AudioStreamBasicDescription& format() const { return format_; }
    double sampleRate() const { return format_.mSampleRate; }

    // Any thread; written by the render side every cycle.
    AudioTimeStamp lastRenderTimeStamp() const;
    void setLastRenderTimeStamp(const AudioTimeStamp& ts);

    // Render thread: applies the pending commands and records the cycle. Returns true while the
    // timeline runs in this cycle, with the cycle's start in timeline time.
    bool render(const AudioTimeStamp& ts, AUAudioFrameCount frames, AudioTimeStamp* timelineTime);

    // Driving thread.
    bool isStarted() const { return started_.load(std::memory_order_acquire); }
    bool setTimeAtTime(double position, const AudioTimeStamp& ts);
    bool startAtTime(const AudioTimeStamp& ts);
    bool stop();

private:
    enum class Command : std::uint8_t { setTime, start, stop };
    struct Message {
        Command command = Command::stop;
        double position = 0;
        AudioTimeStamp ts{};
    };
    double sampleOf(const AudioTimeStamp& ts, const AudioTimeStamp& cycle) const;

    AudioStreamBasicDescription format_;
    std::atomic<bool> started_{false};
    MPSCQueue<Message> commands_{64};

    // The last render stamp under a sequence count.
    std::atomic<std::uint32_t> seq_{0};
    std::atomic<double> lastSample_{0};
    std::atomic<std::uint64_t> lastHost_{0};
    std::atomic<AudioTimeStampFlags> lastFlags_{kAudioTimeStampNothingValid};

    // Render side only.
    bool running_ = false;
    double startSample_ = 0;
    double anchorPosition_ = 0;
    double anchorSample_ = 0;
    bool anchored_ = false;  // whether anchorSample_ holds a time
};

// The sequencing interface of the timeline.
inline bool BRTimelineIsStarted(const BRTimeline& timeline) { return timeline.isStarted(); }
inline void BRTimelineSetTimeAtTime(BRTimeline& timeline, double position, const AudioTimeStamp& ts) {
    timeline.setTimeAtTime(position, ts);
}
// Does nothing when the timeline is already started.
inline void BRTimelineStartAtTime(BRTimeline& timeline, const AudioTimeStamp& ts) { timeline.startAtTime(ts); }
inline void BRTimelineStop(BRTimeline& timeline) { timeline.stop(); }
