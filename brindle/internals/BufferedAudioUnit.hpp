#pragma once
// An audio unit with one input bus (unless the subclass asks for none) and one output bus in the
// framework's format, and its own input and output sample memory. Its render block pulls the
// input into that memory and hands both lists, the time stamp, the frame count and the events to
// the subclass's process-events block.
//
// C++ constructors do not dispatch virtually, so a subclass gives its answers to "allocate an
// input bus?" and "clear the output buffer?" to the constructor; the two queries report them.
//
// Sizes from a host are checked on every cycle: more frames than `maximumFramesToRender` give
// -10874; more output buffers than 16, or than the unit's format has channels, give -10868; a
// unit with an input and no pull-input block gives -10876. Nothing is written in those cycles.
#include <functional>
#include <memory>

#include "platform/audiotoolbox/AUAudioUnit.hpp"

using BRProcessEventsBlock =
    std::function<void(const AudioBufferList* inBufferList, AudioBufferList* outBufferList,
                       const AudioTimeStamp* timestamp, AUAudioFrameCount frameCount, const AURenderEvent* events)>;

class BufferedAudioUnit : public AUAudioUnit {
public:
    static constexpr UInt32 kMaxChannelCount = 16;

    explicit BufferedAudioUnit(const AudioComponentDescription& componentDescription,
                               AudioComponentInstantiationOptions options = 0, bool allocateInputBus = true,
                               bool clearOutputBuffer = false);
    ~BufferedAudioUnit() override;

    virtual bool shouldAllocateInputBus() const { return allocateInputBus_; }
    virtual bool shouldClearOutputBuffer() const { return _shouldClearOutputBuffer; }
    // The base block copies input to output or, without input, silences the output.
    virtual BRProcessEventsBlock processEventsBlock(const std::shared_ptr<AVAudioFormat>& format);

    void allocateRenderResources() override;
    void deallocateRenderResources() override;
    AUInternalRenderBlock internalRenderBlock() override;
    std::shared_ptr<AUAudioUnitBusArray> inputBusses() override;
    std::shared_ptr<AUAudioUnitBusArray> outputBusses() override;

    // The base block's work, for subclasses that fall back to it.
    static void copyInputOrSilence(const AudioBufferList* in, AudioBufferList* out);

protected:
    std::unique_ptr<float[]> _inputBuffer;
    std::unique_ptr<float[]> _ouputBuffer;
    std::shared_ptr<AUAudioUnitBusArray> _inputBusArray;
    std::shared_ptr<AUAudioUnitBusArray> _outputBusArray;
    BRProcessEventsBlock _processEventsBlock;
    bool _shouldClearOutputBuffer = false;

private:
    AUAudioUnitStatus render(AudioUnitRenderActionFlags* actionFlags, const AudioTimeStamp* timestamp,
                             AUAudioFrameCount frameCount, AudioBufferList* outputData, const AURenderEvent* events,
                             const AURenderPullInputBlock& pullInputBlock);

    bool allocateInputBus_ = true;
    UInt32 memoryChannels_ = 0;
    AUAudioFrameCount memoryFrames_ = 0;
};
