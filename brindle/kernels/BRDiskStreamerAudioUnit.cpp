#include "brindle/kernels/BRDiskStreamerAudioUnit.hpp"

#include <algorithm>
#include <limits>

#include "brindle/internals/AUParameterExt.hpp"
#include "brindle/internals/BRSettings.hpp"

namespace {
using K = BRDiskStreamerDSPKernel;
constexpr AUAudioChannelCount maximumChannels = 2;
}  // namespace

BRDiskStreamerAudioUnit::BRDiskStreamerAudioUnit(const AudioComponentDescription& desc,
                                                 AudioComponentInstantiationOptions options)
    : BRAudioUnit(desc, options) {
    createParameters();
}

void BRDiskStreamerAudioUnit::createParameters() {
    setRampDuration(BRSettings::rampDuration());
    kernel_.init(static_cast<std::int32_t>(defaultFormat->channelCount()), defaultFormat->sampleRate());
    outputBusBuffer_.init(defaultFormat, maximumChannels);

    const auto make = [](const char* id, AUParameterAddress address, AUValue max, AUValue initial) {
        auto p = AUParameterExt::parameterWithIdentifier(id, id, address, 0, max, AudioUnitParameterUnit::Generic);
        p->setValue(initial);
        return p;
    };
    auto volume = make("volume", K::volumeAddress, K::volumeLimit, 1);
    kernel_.volumeRamper.setUIValue(std::clamp(volume->value(), 0.0f, K::volumeLimit));

    auto tree = AUParameterTreeExt::treeWithChildren({
        make("startPoint", 0, 1, 0),
        make("endPoint", 1, 1, 1),
        make("loopStartPoint", 2, 1, 0),
        make("loopEndPoint", 3, 1, 1),
        volume,
    });
    // The points are set through the unit's own setters; only the volume acts.
    tree->setImplementorValueObserver([this](AUParameter* p, AUValue value) {
        if (p->address() == K::volumeAddress) kernel_.volumeRamper.setUIValue(std::clamp(value, 0.0f, K::volumeLimit));
    });
    tree->setImplementorValueProvider([this](AUParameter* p) -> AUValue {
        return p->address() == K::volumeAddress ? kernel_.volumeRamper.getUIValue() : 0;
    });
    setParameterTree(tree);
}

void BRDiskStreamerAudioUnit::setStartPoint(float frames) {
    startPoint_ = frames;
    kernel_.setStartPoint(frames);
}
void BRDiskStreamerAudioUnit::setEndPoint(float frames) {
    endPoint_ = frames;
    kernel_.setEndPoint(frames);
}
void BRDiskStreamerAudioUnit::setLoopStartPoint(float frames) {
    loopStartPoint_ = frames;
    kernel_.setLoopStartPoint(frames);
}
void BRDiskStreamerAudioUnit::setLoopEndPoint(float frames) {
    loopEndPoint_ = frames;
    kernel_.setLoopEndPoint(frames);
}
void BRDiskStreamerAudioUnit::setTempStartPoint(float frames) {
    tempStartPoint_ = frames;
    kernel_.setTempStartPoint(frames);
}
void BRDiskStreamerAudioUnit::setTempEndPoint(float frames) {
    tempEndPoint_ = frames;
    kernel_.setTempEndPoint(frames);
}
void BRDiskStreamerAudioUnit::setLoop(bool loop) {
    loop_ = loop;
    kernel_.setLoop(loop);
}
void BRDiskStreamerAudioUnit::setVolume(float volume) {
    kernel_.setVolume(volume);
    volume_ = kernel_.volume();
}

void BRDiskStreamerAudioUnit::setCompletionHandler(Callback handler) {
    completionHandler_ = handler;
    kernel_.setCompletionHandler(std::move(handler));
}
void BRDiskStreamerAudioUnit::setLoopCallback(Callback callback) {
    loopCallback_ = callback;
    kernel_.setLoopCallback(std::move(callback));
}
void BRDiskStreamerAudioUnit::setLoadCompletionHandler(Callback handler) {
    loadCompletionHandler_ = handler;
    kernel_.setLoadCompletionHandler(std::move(handler));
}

std::int32_t BRDiskStreamerAudioUnit::size() const {
    return static_cast<std::int32_t>(
        std::min<std::uint64_t>(kernel_.frameCount(), std::numeric_limits<std::int32_t>::max()));
}

void BRDiskStreamerAudioUnit::setShouldBypassEffect(bool bypass) {
    BRAudioUnit::setShouldBypassEffect(bypass);
    if (bypass)
        stop();
    else
        start();
}

void BRDiskStreamerAudioUnit::allocateRenderResources() {
    BRAudioUnit::allocateRenderResources();
    outputBusBuffer_.allocateRenderResources(maximumFramesToRender());
    const auto& format = outputBus->format();
    kernel_.init(static_cast<std::int32_t>(format->channelCount()), format->sampleRate());
    kernel_.setSetUp();
    kernel_.volumeRamper.reset();
    kernel_.setRendering(true);
}

void BRDiskStreamerAudioUnit::deallocateRenderResources() {
    BRAudioUnit::deallocateRenderResources();
    outputBusBuffer_.deallocateRenderResources();
    kernel_.setRendering(false);
}

AUInternalRenderBlock BRDiskStreamerAudioUnit::internalRenderBlock() {
    return [this](AudioUnitRenderActionFlags*, const AudioTimeStamp* timestamp, AUAudioFrameCount frameCount,
                  NSInteger, AudioBufferList* outputData, const AURenderEvent* events,
                  const AURenderPullInputBlock&) -> AUAudioUnitStatus {
        outputBusBuffer_.prepareOutputBufferList(outputData, frameCount, true);
        kernel_.setBuffer(outputData);
        kernel_.processWithEvents(timestamp, frameCount, events);
        return noErr;
    };
}
