/*
 * Runs a render cycle through the shared slicing helper, with process rendering the frames and
 * performEvent handling the events that separate them.
 */
#include "brindle/internals/MIDIOutputDSPKernel.hpp"

#include "brindle/internals/BRRenderEventSlicing.hpp"

void MIDIOutputDSPKernel::processWithEvents(const AudioTimeStamp* timestamp, AUAudioFrameCount frameCount,
                                            const AURenderEvent* events, const AUMIDIOutputEventBlock& midiOut) {
    // The second callback captures by reference, midiOut included, so it is usable only during
    // this call.
    BRSliceRenderCycle(
        BRSampleTimeOf(timestamp), frameCount, events,
        [this](AUAudioFrameCount frames, AUAudioFrameCount offset) { process(frames, offset); },
        [&](const AURenderEvent& event, std::int64_t now) { performEvent(now, event, midiOut); });
}

// The kernel handles a MIDI event before it is sent on, and it does so even without an output
// block. The time sent out is the one the slicer passes in, 105 for an event at 105.
void MIDIOutputDSPKernel::performEvent(std::int64_t now, const AURenderEvent& event,
                                       const AUMIDIOutputEventBlock& midiOut) {
    switch (event.head.eventType) {
        case AURenderEventType::MIDI:
            handleMIDIEvent(event.MIDI);
            if (midiOut) midiOut(now, 0, event.MIDI.length, event.MIDI.data);
            break;
        case AURenderEventType::Parameter:
            handleParameterEvent(event.parameter);
            break;
        default:
            break;
    }
}
