#pragma once
// Turns events scheduled from any thread into a unit's per-cycle render-event list. Producers
// push into a fixed-capacity lock-free queue (a full queue drops the event and counts the drop);
// the render thread drains it at the start of each cycle:
// - AUEventSampleTimeImmediate + i is placed i frames into that cycle, and an offset at or past
//   the cycle's end is clamped to its last frame, unless the event asks to be held: then it waits
//   for the cycle that holds that frame;
// - a time before the cycle (and any time below the immediate range) is placed at its first frame;
// - an absolute time at or after the cycle's end waits, in a fixed store, for the cycle holding it.
// The list is sorted by sample time; events of equal time keep the order they were scheduled in.
#include <atomic>
#include <cstdint>

#include "platform/audiotoolbox/AURenderEvent.hpp"
#include "platform/audiotoolbox/MPSCQueue.hpp"

class AURenderEventScheduler {
public:
    static constexpr std::size_t kQueueCapacity = 1024;
    static constexpr std::size_t kListCapacity = 512;
    static constexpr std::size_t kWaitingCapacity = 256;

    AURenderEventScheduler();

    // Any thread.
    bool scheduleParameter(AUEventSampleTime when, AUAudioFrameCount rampDuration, AUParameterAddress address,
                           AUValue value, bool holdPastCycle = false);
    bool scheduleMIDI(AUEventSampleTime when, std::uint8_t cable, NSInteger length, const std::uint8_t* bytes,
                      bool holdPastCycle = false);

    // Render thread: whether the next collect can bring anything (inline: most cycles have nothing).
    bool pending() const {
        return waitingCount_ != 0 || pushed_.load(std::memory_order_acquire) != taken_;
    }
    // Render thread: the cycle's list (null when empty). Valid until the next call.
    const AURenderEvent* collect(const AudioTimeStamp& timestamp, AUAudioFrameCount frameCount);

    std::uint64_t droppedCount() const { return queue_.droppedCount() + dropped_.load(std::memory_order_relaxed); }

private:
    struct Item {
        AUEventSampleTime time = 0;
        std::uint64_t order = 0;
        bool hold = false;
        AURenderEvent event{};
    };
    bool push(Item item);

    // What every cycle reads comes first, in one cache line: most cycles have no event, and the
    // 50 KB of arrays behind would cost a page walk per unit per cycle.
    alignas(64) std::atomic<std::uint64_t> pushed_{0};
    std::uint64_t taken_ = 0;  // render thread: pushes seen
    std::size_t waitingCount_ = 0;
    std::atomic<std::uint64_t> order_{0};
    std::atomic<std::uint64_t> dropped_{0};
    MPSCQueue<Item> queue_;
    Item waiting_[kWaitingCapacity];
    Item cycle_[kListCapacity];
    AURenderEvent list_[kListCapacity];
};
