/*
 * Cuts a render cycle at its events through the shared slicing helper, sending stretches of frames
 * to process and the events between them to handleOneEvent.
 */
#include "brindle/internals/DSPKernel.hpp"

#include "brindle/internals/BRRenderEventSlicing.hpp"

void DSPKernel::processWithEvents(const AudioTimeStamp* timestamp, AUAudioFrameCount frameCount,
                                  const AURenderEvent* events) {
    BRSliceRenderCycle(
        BRSampleTimeOf(timestamp), frameCount, events,
        [this](AUAudioFrameCount frames, AUAudioFrameCount offset) { process(frames, offset); },
        [this](const AURenderEvent& event, std::int64_t) { handleOneEvent(&event); });
}

// The pointer is dereferenced unchecked, so it must not be null.
void DSPKernel::handleOneEvent(const AURenderEvent* event) { BRDispatchRenderEvent(*this, *event); }
