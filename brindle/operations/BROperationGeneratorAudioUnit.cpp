/*
 * Connects the generator kernel to the unit's output bus and render cycle. Construction
 * initialises the kernel with the default format from the settings, and allocation does so again
 * with the format the bus has by then. In each cycle the render block prepares the output buffers,
 * points the kernel at them and lets it process the events and frames.
 */
#include "brindle/operations/BROperationGeneratorAudioUnit.hpp"

#include "brindle/internals/AUParameterExt.hpp"
#include "brindle/internals/BRSettings.hpp"
#include "brindle/operations/BROperationEffectAudioUnit.hpp"

BROperationGeneratorAudioUnit::BROperationGeneratorAudioUnit(const AudioComponentDescription& desc,
                                                             AudioComponentInstantiationOptions options)
    : BRAudioUnit(desc, options) {
    createParameters();
}

void BROperationGeneratorAudioUnit::createParameters() {
    setRampDuration(BRSettings::rampDuration());
    defaultFormat = AVAudioFormat::standard(BRSettings::sampleRate(), BRSettings::channelCount());
    kernel_.init(static_cast<std::int32_t>(defaultFormat->channelCount()), defaultFormat->sampleRate());
    outputBusBuffer_.init(defaultFormat, 2);
    setParameterTree(BREmptyOperationParameterTree());
}

std::vector<float> BROperationGeneratorAudioUnit::parameters() const {
    const auto values = kernel_.parameterValues();
    return {values.begin(), values.end()};
}

void BROperationGeneratorAudioUnit::allocateRenderResources() {
    BRAudioUnit::allocateRenderResources();
    outputBusBuffer_.allocateRenderResources(maximumFramesToRender());
    // The bus format may have changed since construction, so channel count and sample rate are
    // read afresh here.
    const auto& format = outputBus->format();
    kernel_.init(static_cast<std::int32_t>(format->channelCount()), format->sampleRate());
}

void BROperationGeneratorAudioUnit::deallocateRenderResources() {
    // Teardown mirrors allocation: the buffer goes first, then the base class.
    outputBusBuffer_.deallocateRenderResources();
    BRAudioUnit::deallocateRenderResources();
}

AUInternalRenderBlock BROperationGeneratorAudioUnit::internalRenderBlock() {
    // The block holds a plain `this`, so the unit has to outlive it. The pull block is left
    // unnamed because a generator has no input to fetch.
    return [this](AudioUnitRenderActionFlags*, const AudioTimeStamp* timestamp, AUAudioFrameCount frameCount,
                  NSInteger, AudioBufferList* outputData, const AURenderEvent* events,
                  const AURenderPullInputBlock&) -> AUAudioUnitStatus {
        // The list must be prepared before the kernel receives it, since the kernel writes its
        // samples through that pointer.
        outputBusBuffer_.prepareOutputBufferList(outputData, frameCount, true);
        kernel_.outBufferListPtr = outputData;
        kernel_.processWithEvents(timestamp, frameCount, events);
        return noErr;
    };
}
