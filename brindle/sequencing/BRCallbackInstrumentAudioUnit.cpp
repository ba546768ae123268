#include "brindle/sequencing/BRCallbackInstrumentAudioUnit.hpp"

#include "brindle/internals/AUParameterExt.hpp"
#include "brindle/internals/BRSettings.hpp"

BRCallbackInstrumentAudioUnit::BRCallbackInstrumentAudioUnit(const AudioComponentDescription& desc,
                                                             AudioComponentInstantiationOptions options)
    : BRAudioUnit(desc, options) {
    createParameters();
}

void BRCallbackInstrumentAudioUnit::createParameters() {
    setRampDuration(BRSettings::rampDuration());
    defaultFormat = AVAudioFormat::standard(BRSettings::sampleRate(), BRSettings::channelCount());
    kernel_.init(static_cast<std::int32_t>(defaultFormat->channelCount()), defaultFormat->sampleRate());
    outputBusBuffer_.init(defaultFormat, 2);
    outputBusArray = std::make_shared<AUAudioUnitBusArray>(
        this, AUAudioUnitBusType::Output, std::vector<std::shared_ptr<AUAudioUnitBus>>{outputBusBuffer_.bus});
    outputBus = outputBusBuffer_.bus;
    auto tree = AUParameterTreeExt::treeWithChildren({});
    tree->setImplementorValueObserver([](AUParameter*, AUValue) {});
    tree->setImplementorValueProvider([](AUParameter*) -> AUValue { return 0; });
    setParameterTree(tree);
}

void BRCallbackInstrumentAudioUnit::allocateRenderResources() {
    BRAudioUnit::allocateRenderResources();
    outputBusBuffer_.allocateRenderResources(maximumFramesToRender());
    const auto& format = outputBus->format();
    kernel_.init(static_cast<std::int32_t>(format->channelCount()), format->sampleRate());
    kernel_.resetted = true;
}

void BRCallbackInstrumentAudioUnit::deallocateRenderResources() {
    outputBusBuffer_.deallocateRenderResources();
    BRAudioUnit::deallocateRenderResources();
}

AUInternalRenderBlock BRCallbackInstrumentAudioUnit::internalRenderBlock() {
    return [this](AudioUnitRenderActionFlags*, const AudioTimeStamp* timestamp, AUAudioFrameCount frameCount,
                  NSInteger, AudioBufferList* outputData, const AURenderEvent* events,
                  const AURenderPullInputBlock&) -> AUAudioUnitStatus {
        outputBusBuffer_.prepareOutputBufferList(outputData, frameCount, true);
        kernel_.setBuffer(outputData);
        kernel_.processWithEvents(timestamp, frameCount, events);
        return noErr;
    };
}
