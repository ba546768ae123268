#pragma once
// Kernel base of the older audio units: no fields, no clock of its own. The render entry cuts the
// cycle at its events exactly as `BRDSPBase` does; parameter and ramped parameter events start a
// ramp, MIDI events go to `handleMIDIEvent`, others are skipped.
#include <cstdint>

#include "platform/audiotoolbox/AURenderEvent.hpp"

class DSPKernel {
public:
    DSPKernel() = default;
    DSPKernel(const DSPKernel&) = delete;
    DSPKernel& operator=(const DSPKernel&) = delete;

    virtual void process(std::uint32_t frameCount, std::uint32_t bufferOffset) = 0;
    virtual void startRamp(AUParameterAddress address, float value, std::uint32_t duration) = 0;
    virtual void handleMIDIEvent(const AUMIDIEvent&) {}
    virtual ~DSPKernel() = default;

    void processWithEvents(const AudioTimeStamp* timestamp, AUAudioFrameCount frameCount, const AURenderEvent* events);
    void handleOneEvent(const AURenderEvent* event);
};
