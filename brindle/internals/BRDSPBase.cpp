/*
 * Supplies the do-nothing defaults of the kernel operations and the render entry that drives a
 * cycle. process() receives only a frame range, so the buffer pointers have to be set before
 * processWithEvents runs. From there control alternates between process() and handleOneEvent(),
 * which leads back into the kernel's own virtual handlers.
 */
#include "brindle/internals/BRDSPBase.hpp"

#include "brindle/internals/BRRenderEventSlicing.hpp"

void BRDSPBase::setParameter(AUParameterAddress, float, bool) {}
float BRDSPBase::getParameter(AUParameterAddress) { return 0.0f; }
void BRDSPBase::initializeConstant(float) {}
void BRDSPBase::setupWaveform(std::uint32_t) {}
void BRDSPBase::setWaveformValue(std::uint32_t, float) {}
void BRDSPBase::setupIndividualWaveform(std::uint32_t, std::uint32_t) {}
void BRDSPBase::setIndividualWaveformValue(std::uint32_t, std::uint32_t, float) {}
void BRDSPBase::triggerFrequencyAmplitude(float, float) {}
void BRDSPBase::triggerTypeAmplitude(float, float) {}
void BRDSPBase::setUpTable(float*, std::uint32_t) {}
void BRDSPBase::setPartitionLength(std::int32_t) {}
void BRDSPBase::setTarget(AudioUnit) {}
void BRDSPBase::addMIDIEvent(std::uint8_t, std::uint8_t, std::uint8_t, double) {}
void BRDSPBase::startRamp(AUParameterAddress, float, std::uint32_t) {}
void BRDSPBase::handleMIDIEvent(const AUMIDIEvent&) {}

// Only the pointers are kept, so both lists must outlive the rendering that uses them.
void BRDSPBase::setBuffers(AudioBufferList* inBufferList, AudioBufferList* outBufferList) {
    inBufferListPtr = inBufferList;
    outBufferListPtr = outBufferList;
}

// The input pointer stays as the last setBuffers left it.
void BRDSPBase::setOutputBuffer(AudioBufferList* outBufferList) { outBufferListPtr = outBufferList; }

void BRDSPBase::init(std::int32_t channels, double rate) {
    channelCount = channels;
    sampleRate = rate;
}

void BRDSPBase::processWithEvents(const AudioTimeStamp* timestamp, AUAudioFrameCount frameCount,
                                  const AURenderEvent* events) {
    // Set before slicing, since process() derives its frames' sample times from it.
    now = BRSampleTimeOf(timestamp);
    // The slicer's event time is dropped because handleOneEvent works from the event alone.
    BRSliceRenderCycle(
        now, frameCount, events, [this](AUAudioFrameCount frames, AUAudioFrameCount offset) { process(frames, offset); },
        [this](const AURenderEvent& event, std::int64_t) { handleOneEvent(&event); });
}

void BRDSPBase::handleOneEvent(const AURenderEvent* event) { BRDispatchRenderEvent(*this, *event); }
