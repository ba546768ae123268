#include "platform/avfoundation/AVAudioUnit.hpp"

#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/avfoundation/AVAudioRenderPlan.hpp"
#include "platform/avfoundation/AVAudioUnitEffect.hpp"
#include "platform/avfoundation/AVAudioUnitGenerator.hpp"
#include "platform/avfoundation/AVAudioUnitMIDIInstrument.hpp"
#include "platform/foundation/NSException.hpp"

AVAudioUnit::AVAudioUnit(std::shared_ptr<AUAudioUnit> unit)
    : unit_(std::move(unit)), inputs_(unit_->inputBusses()), outputs_(unit_->outputBusses()) {}

void AVAudioUnit::instantiate(const AudioComponentDescription& desc, AudioComponentInstantiationOptions options,
                              const CompletionHandler& completion) {
    AUAudioUnit::instantiateWithComponentDescription(
        desc, options, [completion](std::shared_ptr<AUAudioUnit> unit, std::optional<NSError> error) {
            if (!unit) {
                if (completion) completion(nullptr, error);
                return;
            }
            std::shared_ptr<AVAudioUnit> node;
            switch (unit->componentDescription().componentType) {
                case kAudioUnitType_MusicDevice: node = std::make_shared<AVAudioUnitMIDIInstrument>(unit); break;
                case kAudioUnitType_Effect:
                case kAudioUnitType_MusicEffect: node = std::make_shared<AVAudioUnitEffect>(unit); break;
                case kAudioUnitType_Generator: node = std::make_shared<AVAudioUnitGenerator>(unit); break;
                default: node = std::make_shared<AVAudioUnit>(unit); break;
            }
            if (completion) completion(node, std::nullopt);
        });
}

NSUInteger AVAudioUnit::numberOfInputs() const { return inputs_ ? inputs_->count() : 0; }
NSUInteger AVAudioUnit::numberOfOutputs() const { return outputs_ ? outputs_->count() : 0; }

std::shared_ptr<AVAudioFormat> AVAudioUnit::inputFormat(AVAudioNodeBus bus) const {
    auto b = inputs_ ? (*inputs_)[bus] : nullptr;
    return b ? b->format() : nullptr;
}

std::shared_ptr<AVAudioFormat> AVAudioUnit::outputFormat(AVAudioNodeBus bus) const {
    auto b = outputs_ ? (*outputs_)[bus] : nullptr;
    return b ? b->format() : nullptr;
}

namespace {
void applyFormat(const std::shared_ptr<AUAudioUnitBusArray>& busses, AVAudioNodeBus bus,
                 std::shared_ptr<AVAudioFormat> format) {
    auto b = busses ? (*busses)[bus] : nullptr;
    if (!b) NSException::raise(NSInvalidArgumentException, "the unit has no such bus");
    if (sameFormat(b->format(), format)) return;
    try {
        b->setFormat(std::move(format));
    } catch (const NSError& e) {
        NSException::raise(NSInvalidArgumentException, "the unit refuses the format: " + e.description());
    }
}
}  // namespace

void AVAudioUnit::setInputFormat(AVAudioNodeBus bus, std::shared_ptr<AVAudioFormat> format) {
    applyFormat(inputs_, bus, std::move(format));
}

void AVAudioUnit::setOutputFormat(AVAudioNodeBus bus, std::shared_ptr<AVAudioFormat> format) {
    applyFormat(outputs_, bus, std::move(format));
}

bool AVAudioUnit::isPreparedForRendering(AUAudioFrameCount maxFrames) const {
    return unit_->renderResourcesAllocated() && unit_->maximumFramesToRender() >= maxFrames;
}

void AVAudioUnit::prepareForRendering(AUAudioFrameCount maxFrames, bool offline) {
    if (isPreparedForRendering(maxFrames)) return;
    if (unit_->renderResourcesAllocated()) unit_->deallocateRenderResources();
    unit_->setMaximumFramesToRender(maxFrames);
    unit_->setRenderingOffline(offline);
    std::optional<NSError> error;
    if (!unit_->allocateRenderResourcesAndReturnError(&error)) throw *error;
}

void AVAudioUnit::releaseRenderResources() {
    if (unit_->renderResourcesAllocated()) unit_->deallocateRenderResources();
}

OSStatus AVAudioUnit::renderBus(const AVAudioRenderPull& pull, NSUInteger bus, const AudioTimeStamp& ts,
                                AUAudioFrameCount frames, AudioBufferList* out) {
    for (UInt32 c = 0; c < out->mNumberBuffers; ++c) out->mBuffers[c].mData = nullptr;
    return renderUnit(*unit_, pull.context().graph, pull.pullBlock(), bus, ts, frames, out);
}
