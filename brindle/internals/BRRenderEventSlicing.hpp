#pragma once
// The one way every kernel base cuts a render cycle at its events. Frames are rendered up to each
// event's sample time, then every event due at that moment is applied, in list order. An event
// already due is applied before the next frame; an event at or past the cycle's end is applied
// after the last frame, so a segment never runs past the frames that remain.
#include <cstdint>

#include "platform/audiotoolbox/AURenderEvent.hpp"

// process(frames, bufferOffset) renders a segment; apply(event, time) applies one event at the
// sample time of the next frame to render. Both are called inline: nothing is allocated.
template <class Process, class Apply>
inline void BRSliceRenderCycle(std::int64_t now, AUAudioFrameCount frameCount, const AURenderEvent* events,
                               Process&& process, Apply&& apply) {
    if (frameCount == 0) return;
    AUAudioFrameCount remaining = frameCount;
    std::int64_t time = now;
    while (remaining > 0) {
        if (!events) {
            process(remaining, frameCount - remaining);
            return;
        }
        std::int64_t gap = events->head.eventSampleTime - time;
        if (gap < 0) gap = 0;
        if (gap > static_cast<std::int64_t>(remaining)) gap = remaining;
        if (gap > 0) {
            const auto frames = static_cast<AUAudioFrameCount>(gap);
            process(frames, frameCount - remaining);
            remaining -= frames;
            time += gap;
        }
        do {
            apply(*events, time);
            events = events->head.next;
        } while (events && (events->head.eventSampleTime <= time || remaining == 0));
    }
}

// Truncation toward zero of a time stamp's sample time.
inline std::int64_t BRSampleTimeOf(const AudioTimeStamp* timestamp) {
    return timestamp ? static_cast<std::int64_t>(timestamp->mSampleTime) : 0;
}

// Parameter and ramped parameter events start a ramp on the kernel, MIDI events go to its
// `handleMIDIEvent`; other types are skipped.
template <class Kernel>
inline void BRDispatchRenderEvent(Kernel& kernel, const AURenderEvent& event) {
    switch (event.head.eventType) {
        case AURenderEventType::Parameter:
        case AURenderEventType::ParameterRamp:
            kernel.startRamp(event.parameter.parameterAddress, event.parameter.value,
                             event.parameter.rampDurationSampleFrames);
            break;
        case AURenderEventType::MIDI:
            kernel.handleMIDIEvent(event.MIDI);
            break;
        default:
            break;
    }
}
