/*
 * Builds the default output bus and turns parameter changes into scheduled ramps. The ramp length
 * in samples is computed when the observer is installed, not at each change, so the observer is
 * rebuilt when the duration changes and again at allocation, when the output rate may differ.
 */
#include "brindle/internals/BRAudioUnit.hpp"

#include "brindle/internals/BRSettings.hpp"
#include "platform/foundation/NumberText.hpp"

BRAudioUnit::BRAudioUnit(const AudioComponentDescription& desc, AudioComponentInstantiationOptions options)
    : AUAudioUnit(desc, options),
      defaultFormat(AVAudioFormat::standard(BRSettings::sampleRate(), BRSettings::channelCount())) {
    outputBus = AUAudioUnitBus::create(defaultFormat);
    outputBusArray = std::make_shared<AUAudioUnitBusArray>(this, AUAudioUnitBusType::Output,
                                                           std::vector<std::shared_ptr<AUAudioUnitBus>>{outputBus});
}

void BRAudioUnit::setRampDuration(double seconds) {
    if (seconds == rampDuration_) return;
    rampDuration_ = seconds;
    setUpParameterRamp();
}

void BRAudioUnit::setUpParameterRamp() {
    auto tree = parameterTree();
    // Without a tree there is nothing to observe; a tree set later gets its observer at the next
    // allocation or change of duration.
    if (!tree) return;
    const double rate = outputBus && outputBus->format() ? outputBus->format()->sampleRate() : 0.0;
    // For example, 0.01 s at 44100 Hz gives 441 samples; a missing bus or format gives a rate of 0
    // and so a ramp of 0 samples.
    const AUAudioFrameCount rampSamples = saturatingUInt32(rampDuration_ * rate);
    tree->setImplementorValueObserver([schedule = scheduleParameterBlock(), rampSamples](AUParameter* p, AUValue v) {
        schedule(AUEventSampleTimeImmediate, rampSamples, p->address(), v);
    });
}

AUImplementorValueProvider BRAudioUnit::getter() {
    auto tree = parameterTree();
    return tree ? tree->implementorValueProvider() : AUImplementorValueProvider{};
}

AUImplementorValueObserver BRAudioUnit::setter() {
    auto tree = parameterTree();
    return tree ? tree->implementorValueObserver() : AUImplementorValueObserver{};
}

std::shared_ptr<AUAudioUnitBusArray> BRAudioUnit::inputBusses() {
    // Falls back to the base's busses unless a subclass has set its own array.
    return inputBusArray ? inputBusArray : AUAudioUnit::inputBusses();
}

std::shared_ptr<AUAudioUnitBusArray> BRAudioUnit::outputBusses() { return outputBusArray; }

void BRAudioUnit::allocateRenderResources() {
    AUAudioUnit::allocateRenderResources();
    setUpParameterRamp();
}
