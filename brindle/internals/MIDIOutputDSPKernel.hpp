#pragma once
// The instrument module's event-slicing base: slices like `DSPKernel`, hands MIDI events to
// `handleMIDIEvent` and forwards them to the MIDI-output block (cable 0), and hands immediate
// parameter events whole to `handleParameterEvent`.
#include <cstdint>

#include "platform/audiotoolbox/AURenderEvent.hpp"

class MIDIOutputDSPKernel {
public:
    MIDIOutputDSPKernel() = default;
    MIDIOutputDSPKernel(const MIDIOutputDSPKernel&) = delete;
    MIDIOutputDSPKernel& operator=(const MIDIOutputDSPKernel&) = delete;
    virtual ~MIDIOutputDSPKernel() = default;

    virtual void process(std::uint32_t frameCount, std::uint32_t bufferOffset) = 0;
    virtual void handleMIDIEvent(const AUMIDIEvent&) {}
    virtual void handleParameterEvent(const AUParameterEvent&) {}

    // `midiOut` may be empty.
    void processWithEvents(const AudioTimeStamp* timestamp, AUAudioFrameCount frameCount, const AURenderEvent* events,
                           const AUMIDIOutputEventBlock& midiOut);

    std::uint32_t maxFramesToRender = 512;

private:
    void performEvent(std::int64_t now, const AURenderEvent& event, const AUMIDIOutputEventBlock& midiOut);
};
