/*
 * Scheduling calls turn their arguments into numbered items on a shared queue, and collect turns
 * those into one cycle's linked list. It takes waiting events that have come due, then drains the
 * queue, sorts, and links the result in list_. Times stay in Item until that last step, which
 * writes them into the events.
 */
#include "platform/audiotoolbox/AURenderEventScheduler.hpp"

#include <cmath>

AURenderEventScheduler::AURenderEventScheduler() : queue_(kQueueCapacity) {}

bool AURenderEventScheduler::push(Item item) {
    item.order = order_.fetch_add(1, std::memory_order_relaxed);
    if (!queue_.push(item)) return false;
    // Counted only after the item is queued: a count raised earlier could let collect record it,
    // find the queue empty and then overlook the item until another push.
    pushed_.fetch_add(1, std::memory_order_release);
    return true;
}

bool AURenderEventScheduler::scheduleParameter(AUEventSampleTime when, AUAudioFrameCount ramp,
                                               AUParameterAddress address, AUValue value, bool holdPastCycle) {
    Item item;
    item.time = when;
    item.hold = holdPastCycle;
    auto& p = item.event.parameter;
    p.eventType = ramp > 0 ? AURenderEventParameterRamp : AURenderEventParameter;
    p.rampDurationSampleFrames = ramp;
    p.parameterAddress = address;
    p.value = value;
    return push(item);
}

bool AURenderEventScheduler::scheduleMIDI(AUEventSampleTime when, std::uint8_t cable, NSInteger length,
                                          const std::uint8_t* bytes, bool holdPastCycle) {
    if (length <= 0 || !bytes) return false;
    Item item;
    item.time = when;
    item.hold = holdPastCycle;
    auto& m = item.event.MIDI;
    // Five bytes starting with 0x90 are typed MIDISysEx too, with length 5 and the first three
    // bytes kept.
    m.eventType = (bytes[0] == 0xF0 || length > 3) ? AURenderEventMIDISysEx : AURenderEventMIDI;
    m.length = static_cast<std::uint16_t>(length > 0xFFFF ? 0xFFFF : length);
    m.cable = cable;
    for (NSInteger i = 0; i < 3 && i < length; ++i) m.data[i] = bytes[i];
    return push(item);
}

const AURenderEvent* AURenderEventScheduler::collect(const AudioTimeStamp& ts, AUAudioFrameCount frames) {
    // Nothing waiting and nothing pushed since the last drain: no list.
    const std::uint64_t pushed = pushed_.load(std::memory_order_acquire);
    if (waitingCount_ == 0 && pushed == taken_) return nullptr;
    taken_ = pushed;
    const auto start = static_cast<AUEventSampleTime>(std::trunc(ts.mSampleTime));
    const auto end = start + static_cast<AUEventSampleTime>(frames);
    std::size_t n = 0;

    auto place = [&](Item item) {
        if (n == kListCapacity) {
            dropped_.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        item.time = item.time < start ? start : item.time;
        cycle_[n++] = item;
    };

    // Waiting events whose cycle has come.
    std::size_t kept = 0;
    // Compacts the store in place, before the drain, so that slots freed here can take events
    // arriving now.
    for (std::size_t i = 0; i < waitingCount_; ++i) {
        if (waiting_[i].time < end) place(waiting_[i]);
        else waiting_[kept++] = waiting_[i];
    }
    waitingCount_ = kept;

    Item item;
    while (queue_.pop(item)) {
        AUEventSampleTime t = item.time;
        if (t < 0 && t >= AUEventSampleTimeImmediate) {
            AUEventSampleTime offset = t - AUEventSampleTimeImmediate;
            AUEventSampleTime last = frames ? static_cast<AUEventSampleTime>(frames) - 1 : 0;
            // With start 1000 and 256 frames, offset 300 lies past the last frame, 255: a held
            // event waits as absolute time 1300, any other lands on 1255. The time must become
            // absolute here, since an immediate one would count from whichever cycle read it.
            if (item.hold && offset > last && frames > 0) {
                item.time = start + offset;
                if (waitingCount_ < kWaitingCapacity) waiting_[waitingCount_++] = item;
                else dropped_.fetch_add(1, std::memory_order_relaxed);
                continue;
            }
            item.time = start + (offset > last ? last : offset);
        } else if (t >= end && frames > 0) {
            if (waitingCount_ < kWaitingCapacity) waiting_[waitingCount_++] = item;
            else dropped_.fetch_add(1, std::memory_order_relaxed);
            continue;
        }
        place(item);
    }
    if (n == 0) return nullptr;

    // Insertion sort: lists are short and mostly in order already.
    for (std::size_t i = 1; i < n; ++i) {
        Item x = cycle_[i];
        std::size_t j = i;
        // Waiting events were placed ahead of the queue's, so equal times are settled by order.
        while (j > 0 && (cycle_[j - 1].time > x.time ||
                         (cycle_[j - 1].time == x.time && cycle_[j - 1].order > x.order))) {
            cycle_[j] = cycle_[j - 1];
            --j;
        }
        cycle_[j] = x;
    }
    for (std::size_t i = 0; i < n; ++i) {
        list_[i] = cycle_[i].event;
        list_[i].head.eventSampleTime = cycle_[i].time;
        // Links point into list_ itself, which the next collect that finds events overwrites.
        list_[i].head.next = i + 1 < n ? &list_[i + 1] : nullptr;
    }
    return &list_[0];
}
