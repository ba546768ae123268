#pragma once
// The template effect's kernel: copies its input to its output, channel by channel, and ignores
// MIDI and parameter events. Only as many channels as both buffer lists hold are copied, so a
// mono input under a stereo output format reads no further than its one buffer.
#include <cstdint>

#include "brindle/internals/DSPKernel.hpp"
#include "platform/audiotoolbox/AudioBufferList.hpp"

class PassThroughDSPKernel : public DSPKernel {
public:
    void process(std::uint32_t frameCount, std::uint32_t bufferOffset) override;
    void startRamp(AUParameterAddress, float, std::uint32_t) override {}
    void handleMIDIEvent(const AUMIDIEvent&) override {}

    void setBuffers(const AudioBufferList* in, AudioBufferList* out) {
        inBufferListPtr = in;
        outBufferListPtr = out;
    }

    std::uint32_t maxFramesToRender = 512;
    std::int32_t chanCount = 0;
    float sampleRate = 44100.0f;
    bool bypassed = false;
    const AudioBufferList* inBufferListPtr = nullptr;
    AudioBufferList* outBufferListPtr = nullptr;
};
