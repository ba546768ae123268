#include "brindle/kernels/BRWaveTableAudioUnit.hpp"

#include <algorithm>

#include "brindle/internals/AUParameterExt.hpp"
#include "brindle/internals/BRSettings.hpp"

namespace {
using K = BRWaveTableDSPKernel;
constexpr AUAudioChannelCount maximumChannels = 2;
}  // namespace

BRWaveTableAudioUnit::BRWaveTableAudioUnit(const AudioComponentDescription& desc,
                                           AudioComponentInstantiationOptions options)
    : BRAudioUnit(desc, options) {
    createParameters();
}

void BRWaveTableAudioUnit::createParameters() {
    setRampDuration(BRSettings::rampDuration());
    kernel_.init(static_cast<std::int32_t>(defaultFormat->channelCount()), defaultFormat->sampleRate());
    outputBusBuffer_.init(defaultFormat, maximumChannels);

    using U = AudioUnitParameterUnit;
    const auto make = [](const char* id, const char* name, AUParameterAddress address, AUValue min, AUValue max,
                         AUValue initial) {
        auto p = AUParameterExt::parameterWithIdentifier(id, name, address, min, max, U::Generic);
        p->setValue(initial);
        return p;
    };
    auto rate = make("rate", "rate. A value of 1 is normal, 2 is double speed, 0.5 is halfspeed, etc.", K::rateAddress,
                     -K::rateLimit, K::rateLimit, 1);
    auto volume = make("volume", "volume", K::volumeAddress, 0, K::volumeLimit, 1);
    kernel_.rateRamper.setUIValue(std::clamp(rate->value(), -K::rateLimit, K::rateLimit));
    kernel_.volumeRamper.setUIValue(std::clamp(volume->value(), 0.0f, K::volumeLimit));

    auto tree = AUParameterTreeExt::treeWithChildren({
        make("startPoint", "startPoint", 0, 0, 1, 0),
        make("endPoint", "endPoint", 1, 0, 1, 1),
        make("loopStartPoint", "loopStartPoint", 2, 0, 1, 0),
        make("loopEndPoint", "loopEndPoint", 3, 0, 1, 1),
        rate,
        volume,
    });
    // The points are set through the unit's own setters; only rate and volume act.
    tree->setImplementorValueObserver([this](AUParameter* p, AUValue value) {
        if (p->address() == K::rateAddress) kernel_.rateRamper.setUIValue(std::clamp(value, -K::rateLimit, K::rateLimit));
        if (p->address() == K::volumeAddress) kernel_.volumeRamper.setUIValue(std::clamp(value, 0.0f, K::volumeLimit));
    });
    tree->setImplementorValueProvider([this](AUParameter* p) -> AUValue {
        if (p->address() == K::rateAddress) return kernel_.rateRamper.getUIValue();
        if (p->address() == K::volumeAddress) return kernel_.volumeRamper.getUIValue();
        return 0;
    });
    setParameterTree(tree);
}

void BRWaveTableAudioUnit::setStartPoint(float frames) {
    startPoint_ = frames;
    kernel_.setStartPoint(frames);
}
void BRWaveTableAudioUnit::setEndPoint(float frames) {
    endPoint_ = frames;
    kernel_.setEndPoint(frames);
}
void BRWaveTableAudioUnit::setLoopStartPoint(float frames) {
    loopStartPoint_ = frames;
    kernel_.setLoopStartPoint(frames);
}
void BRWaveTableAudioUnit::setLoopEndPoint(float frames) {
    loopEndPoint_ = frames;
    kernel_.setLoopEndPoint(frames);
}
void BRWaveTableAudioUnit::setTempStartPoint(float frames) {
    tempStartPoint_ = frames;
    kernel_.setTempStartPoint(frames);
}
void BRWaveTableAudioUnit::setTempEndPoint(float frames) {
    tempEndPoint_ = frames;
    kernel_.setTempEndPoint(frames);
}
void BRWaveTableAudioUnit::setLoop(bool loop) {
    loop_ = loop;
    kernel_.setLoop(loop);
}
void BRWaveTableAudioUnit::setRate(double rate) {
    rate_ = rate;
    kernel_.setRate(rate);
}
void BRWaveTableAudioUnit::setVolume(float volume) {
    kernel_.setVolume(volume);
    volume_ = kernel_.volume();
}

void BRWaveTableAudioUnit::setCompletionHandler(Callback handler) {
    completionHandler_ = handler;
    kernel_.setCompletionHandler(std::move(handler));
}
void BRWaveTableAudioUnit::setLoopCallback(Callback callback) {
    loopCallback_ = callback;
    kernel_.setLoopCallback(std::move(callback));
}
void BRWaveTableAudioUnit::setLoadCompletionHandler(Callback handler) {
    loadCompletionHandler_ = handler;
    kernel_.setLoadCompletionHandler(std::move(handler));
}

void BRWaveTableAudioUnit::setupAudioFileTable(std::uint32_t size) { kernel_.setupAudioFileTable(size); }

void BRWaveTableAudioUnit::loadAudioData(const float* data, std::uint32_t size, float sampleRate,
                                         std::uint32_t numChannels) {
    kernel_.loadAudioData(data, size, sampleRate, numChannels);
}

void BRWaveTableAudioUnit::setShouldBypassEffect(bool bypass) {
    BRAudioUnit::setShouldBypassEffect(bypass);
    if (bypass)
        stop();
    else
        start();
}

void BRWaveTableAudioUnit::allocateRenderResources() {
    BRAudioUnit::allocateRenderResources();
    outputBusBuffer_.allocateRenderResources(maximumFramesToRender());
    const auto& format = outputBus->format();
    kernel_.init(static_cast<std::int32_t>(format->channelCount()), format->sampleRate());
    kernel_.setSetUp();
    kernel_.rateRamper.reset();
    kernel_.volumeRamper.reset();
    kernel_.setRendering(true);
}

void BRWaveTableAudioUnit::deallocateRenderResources() {
    BRAudioUnit::deallocateRenderResources();
    outputBusBuffer_.deallocateRenderResources();
    kernel_.setRendering(false);
}

AUInternalRenderBlock BRWaveTableAudioUnit::internalRenderBlock() {
    return [this](AudioUnitRenderActionFlags*, const AudioTimeStamp* timestamp, AUAudioFrameCount frameCount,
                  NSInteger, AudioBufferList* outputData, const AURenderEvent* events,
                  const AURenderPullInputBlock&) -> AUAudioUnitStatus {
        outputBusBuffer_.prepareOutputBufferList(outputData, frameCount, true);
        kernel_.setBuffer(outputData);
        kernel_.processWithEvents(timestamp, frameCount, events);
        return noErr;
    };
}
