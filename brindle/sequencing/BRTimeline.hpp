#pragma once
// A sample-accurate transport: a position in samples that starts at an exact audio time, stops,
// moves and loops, and calls a callback from the render thread once per rendered buffer (or once
// per loop segment inside one) with the position of the first frame passed, the frame count and
// the frames' offset in the buffer.
//
// The control side (one thread at a time, never the render thread) edits its copy of the state
// and sends the whole of it through a fixed ring of commands; the render side drains the ring into
// its own copy at the start of each render, under a lock it only tries, so it never waits. Sample
// and host times are converted through an anchor, the first render stamp that holds both.
//
// Decided here:
// - The render side publishes the anchor and the last render under a sequence count; the control
//   side reads them whole.
// - `BRTimelineStart` waits at most kBRTimelineStartWait seconds for a first render; without one it
//   logs and returns false, not started.
// - A broken precondition (a negative or NaN loop bound, a stamp with neither time valid) is refused
//   with a log line naming the function and the condition; nothing changes.
// - A loop whose whole-sample length is 0 (duration 0, whatever the start) turns looping off, and
//   the render loop treats an empty loop as none, so it always progresses.
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/audiotoolbox/AudioBufferList.hpp"
#include "platform/audiotoolbox/AudioStreamBasicDescription.hpp"
#include "platform/audiotoolbox/AudioTimeStamp.hpp"
#include "platform/audiotoolbox/CoreAudioTypes.hpp"

using BRTimelineCallback = void (*)(void* callbackRef, const AudioTimeStamp* timeStamp, UInt32 frames, UInt32 offset,
                                    AudioBufferList* ioData);

inline constexpr double kBRTimelineStartWait = 1.0;

inline bool SampleTimeValid(const AudioTimeStamp& t) { return (t.mFlags & kAudioTimeStampSampleTimeValid) != 0; }
inline bool HostTimeValid(const AudioTimeStamp& t) { return (t.mFlags & kAudioTimeStampHostTimeValid) != 0; }
inline bool SampleAndHostTimeValid(const AudioTimeStamp& t) { return SampleTimeValid(t) && HostTimeValid(t); }

// One queued command: the whole control state.
struct BRTimelineCommand {
    Float64 loopStart = 0;
    Float64 loopEnd = 0;
    AudioTimeStamp baseTime{};
    AudioTimeStamp waitStart{};
};

// The command ring: one producer (control), one consumer (render, or control dropping the oldest
// under the lock).
struct BRTimelineQueue {
    static constexpr std::size_t kCapacity = 48;
    std::array<BRTimelineCommand, kCapacity> units{};
    std::atomic<std::uint64_t> head{0};  // next to consume
    std::atomic<std::uint64_t> tail{0};  // next to write
};

struct BRTimeline {
    // Control side.
    UInt32 loopStart = 0;
    UInt32 loopEnd = 0;  // 0: no loop
    AudioTimeStamp baseTime{};
    AudioTimeStamp waitStart{};
    // Render side's copies.
    UInt32 _loopStart = 0;
    UInt32 _loopEnd = 0;
    AudioTimeStamp _baseTime{};
    AudioTimeStamp _waitStart{};
    AudioStreamBasicDescription format{};
    // Written by the render side under `renderSequence`.
    AudioTimeStamp anchorTime{};
    AudioTimeStamp lastRenderTime{};
    UInt32 lastRenderFrames = 0;
    std::atomic<std::uint32_t> renderSequence{0};
    void* callbackRef = nullptr;
    BRTimelineCallback callBack = nullptr;
    BRTimelineQueue messageQueue;
    std::mutex messageQueueLock;
    Float64 idleTime = 0;
};

// What the render side last published, read whole.
struct BRTimelineRenderState {
    AudioTimeStamp anchorTime{};
    AudioTimeStamp lastRenderTime{};
    UInt32 lastRenderFrames = 0;
};
BRTimelineRenderState BRTimelineReadRenderState(const BRTimeline* timeline);

// Control side.
std::int32_t BRTimelineInit(BRTimeline* timeline, AudioStreamBasicDescription format, BRTimelineCallback callback,
                      void* callbackRef);
bool BRTimelineIsStarted(const BRTimeline* timeline);
// At the first frame of the next render buffer; false when no render came in time.
bool BRTimelineStart(BRTimeline* timeline);
void BRTimelineStartAtTime(BRTimeline* timeline, AudioTimeStamp audioTime);
void BRTimelineSetState(BRTimeline* timeline, std::int64_t sampleTime, UInt32 loopStart, UInt32 loopEnd,
                        AudioTimeStamp audioTime);
void BRTimelineSetLoop(BRTimeline* timeline, Float64 start, Float64 duration);
void BRTimelineSynchronize(BRTimeline* timeline);
Float64 BRTimelineTimeAtTime(BRTimeline* timeline, AudioTimeStamp audioTime);
void BRTimelineStop(BRTimeline* timeline);
void BRTimelineSetTime(BRTimeline* timeline, std::int64_t sampleTime);
void BRTimelineSetTimeAtTime(BRTimeline* timeline, std::int64_t sampleTime, AudioTimeStamp audioTime);

// Render side: once per render cycle of the driving unit; `ioData` is passed on as null.
void BRTimelineRender(BRTimeline* timeline, const AudioTimeStamp* inTimeStamp, UInt32 inNumberFrames,
                      AudioBufferList* ioData);
