/*
 * Sets up the sequencer's audio unit and passes control calls on to its kernel. Construction makes
 * the output bus and a parameter tree whose callbacks read and write the kernel's ramper. The
 * render block prepares the output buffers, gives the cycle's events to the kernel and then runs
 * one step, in which the kernel sends its MIDI to the target.
 */
#include "brindle/sequencing/BRSequencerEngine.hpp"

#include <algorithm>
#include <cmath>

#include "brindle/internals/AUParameterExt.hpp"
#include "brindle/internals/BRSettings.hpp"
#include "platform/foundation/NumberText.hpp"

BRSequencerEngine::BRSequencerEngine(const AudioComponentDescription& desc, AudioComponentInstantiationOptions options)
    : BRAudioUnit(desc, options) {
    // The method is virtual, but a call from the constructor runs this class's version, even when
    // a derived class is being built.
    createParameters();
}

void BRSequencerEngine::createParameters() {
    setRampDuration(BRSettings::rampDuration());
    defaultFormat = BRSettings::audioFormat();
    kernel_.init(static_cast<std::int32_t>(defaultFormat->channelCount()), defaultFormat->sampleRate());
    outputBusBuffer_.init(defaultFormat, 2);
    outputBusArray = std::make_shared<AUAudioUnitBusArray>(
        this, AUAudioUnitBusType::Output, std::vector<std::shared_ptr<AUAudioUnitBus>>{outputBusBuffer_.bus});
    outputBus = outputBusBuffer_.bus;

    auto startPoint =
        AUParameterExt::parameterWithIdentifier("startPoint", "startPoint", 0, 0, 1, AudioUnitParameterUnit::Generic);
    startPoint->setValue(0);
    kernel_.startPointRamper.setUIValue(std::clamp(startPoint->value(), 0.0f, 10.0f));
    auto tree = AUParameterTreeExt::treeWithChildren({startPoint});
    // Both callbacks hold a bare this, so the tree must not be used once the unit is gone. The
    // value is clamped before it reaches the ramper: 12 is stored as 10.
    tree->setImplementorValueObserver([this](AUParameter* p, AUValue value) {
        if (p->address() == 0) kernel_.startPointRamper.setUIValue(std::clamp(value, 0.0f, 10.0f));
    });
    tree->setImplementorValueProvider([this](AUParameter* p) -> AUValue {
        return p->address() == 0 ? kernel_.startPointRamper.getUIValue() : 0;
    });
    setParameterTree(tree);
}

void BRSequencerEngine::allocateRenderResources() {
    BRAudioUnit::allocateRenderResources();
    outputBusBuffer_.allocateRenderResources(maximumFramesToRender());
    kernel_.resetted.store(true);
    kernel_.reset();
}

void BRSequencerEngine::deallocateRenderResources() {
    // Undoes allocateRenderResources in reverse order: the bus buffer first, the base class last.
    outputBusBuffer_.deallocateRenderResources();
    BRAudioUnit::deallocateRenderResources();
}

AUInternalRenderBlock BRSequencerEngine::internalRenderBlock() {
    // The block holds a bare this, so it may run only while the unit lives.
    return [this](AudioUnitRenderActionFlags*, const AudioTimeStamp*, AUAudioFrameCount frameCount, NSInteger,
                  AudioBufferList* outputData, const AURenderEvent* events,
                  const AURenderPullInputBlock&) -> AUAudioUnitStatus {
        outputBusBuffer_.prepareOutputBufferList(outputData, frameCount, true);
        kernel_.setBuffer(outputData);
        // The window logic needs the whole cycle: parameter events first, then one step.
        for (const AURenderEvent* e = events; e; e = e->head.next) kernel_.handleOneEvent(e);
        kernel_.process(frameCount, 0);
        return noErr;
    };
}

void BRSequencerEngine::setMaximumPlayCount(double count) {
    // The fraction is dropped before narrowing, so 2.9 is stored as 2.
    kernel_.maximumPlayCount.store(saturatingInt32(std::trunc(count)));
}

void BRSequencerEngine::setTarget(AudioUnit target) { kernel_.setTarget(target); }

void BRSequencerEngine::setTarget(const std::shared_ptr<AUAudioUnit>& target) {
    // A null pointer clears the target. Otherwise the instance record travels with the unit and
    // stays in the kernel's snapshot beside it; the overload for a bare AudioUnit passes no
    // record.
    if (!target) kernel_.setTarget(nullptr);
    else kernel_.setTarget(target->audioUnit(), target->instanceRecord());
}

void BRSequencerEngine::setShouldBypassEffect(bool bypass) {
    BRAudioUnit::setShouldBypassEffect(bypass);
    // Bypass doubles as stop, and lifting it starts playback even if the sequencer was stopped
    // before.
    kernel_.started.store(!bypass);
}
