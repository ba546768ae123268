/*
 * Connects the mandolin kernel to an audio unit. Construction sets the kernel up with the default
 * format and publishes a parameter tree whose observer and provider go straight to the kernel.
 * Allocating render resources sets the kernel up again with the output bus's current format, and
 * the render block then hands it the output buffers and the events of each cycle.
 */
#include "brindle/kernels/stk/BRMandolinAudioUnit.hpp"

#include <algorithm>
#include <cmath>

#include "brindle/internals/AUParameterExt.hpp"
#include "brindle/internals/BRSettings.hpp"

namespace {
using K = BRMandolinDSPKernel;
constexpr AUAudioChannelCount kMaximumChannels = 2;
}  // namespace

BRMandolinAudioUnit::BRMandolinAudioUnit(const AudioComponentDescription& desc, AudioComponentInstantiationOptions options)
    : BRAudioUnit(desc, options) {
    // A virtual call made in a constructor resolves to this class's own version, not to one in a
    // derived class.
    createParameters();
}

void BRMandolinAudioUnit::createParameters() {
    setRampDuration(BRSettings::rampDuration());
    kernel_.init(static_cast<std::int32_t>(defaultFormat->channelCount()), defaultFormat->sampleRate());
    outputBusBuffer_.init(defaultFormat, kMaximumChannels);
    auto detune = AUParameterExt::parameterWithIdentifier("detune", "Detune", K::detuneAddress, 0.0001f, 100.0f,
                                                          AudioUnitParameterUnit::Generic);
    auto bodySize = AUParameterExt::parameterWithIdentifier("bodySize", "Body size", K::bodySizeAddress, 0.0f, 10.0f,
                                                            AudioUnitParameterUnit::Generic);
    detune->setValue(1.0f);
    bodySize->setValue(1.0f);
    // The observer is attached further down, so the starting values have to be sent to the kernel
    // by hand.
    kernel_.setParameter(K::detuneAddress, detune->value());
    kernel_.setParameter(K::bodySizeAddress, bodySize->value());
    auto tree = AUParameterTreeExt::treeWithChildren({detune, bodySize});
    tree->setImplementorValueObserver([this](AUParameter* p, AUValue v) { kernel_.setParameter(p->address(), v); });
    tree->setImplementorValueProvider([this](AUParameter* p) { return kernel_.getParameter(p->address()); });
    setParameterTree(tree);
}

void BRMandolinAudioUnit::setDetune(float detune) {
    // NaN would pass through std::clamp unchanged, so it is turned away first and the old value
    // stays.
    if (std::isnan(detune)) return;
    // The stored copy is the clamped one: setDetune(20) leaves 10 here and in the kernel.
    detune_ = std::clamp(detune, 0.0f, K::kDetuneLimit);
    kernel_.setDetune(detune_);
}

void BRMandolinAudioUnit::setBodySize(float bodySize) {
    if (std::isnan(bodySize)) return;
    bodySize_ = std::clamp(bodySize, 0.0f, K::kBodySizeLimit);
    kernel_.setBodySize(bodySize_);
}

void BRMandolinAudioUnit::allocateRenderResources() {
    BRAudioUnit::allocateRenderResources();
    outputBusBuffer_.allocateRenderResources(maximumFramesToRender());
    const auto& format = outputBus->format();
    // The bus format may have changed since construction, so channel count and rate are read
    // afresh.
    kernel_.init(static_cast<std::int32_t>(format->channelCount()), format->sampleRate());
    kernel_.reset();
}

void BRMandolinAudioUnit::deallocateRenderResources() {
    // Released in the reverse order of allocation, the base last.
    outputBusBuffer_.deallocateRenderResources();
    BRAudioUnit::deallocateRenderResources();
}

AUInternalRenderBlock BRMandolinAudioUnit::internalRenderBlock() {
    // The block captures a bare this, so the unit must outlive it. The pull-input block is
    // ignored, as the mandolin takes no input.
    return [this](AudioUnitRenderActionFlags*, const AudioTimeStamp* timestamp, AUAudioFrameCount frameCount, NSInteger,
                  AudioBufferList* outputData, const AURenderEvent* events,
                  const AURenderPullInputBlock&) -> AUAudioUnitStatus {
        // The buffer list must be prepared before the kernel gets it, because processing writes
        // straight into its channels.
        outputBusBuffer_.prepareOutputBufferList(outputData, frameCount, true);
        kernel_.setBuffer(outputData);
        kernel_.processWithEvents(timestamp, frameCount, events);
        return noErr;
    };
}
