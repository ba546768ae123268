/*
 * Checks a bus's format before it is stored and ties buses to the unit that holds them. Both
 * classes reach the unit through a shared instance record and read its unit pointer on every call,
 * so a bus can outlive its unit. An array writes owner, type and index into its buses; setFormat
 * later uses the owner to ask for consent, and the type and index to tell listeners which element
 * changed.
 */
#include "platform/audiotoolbox/AUAudioUnitBus.hpp"

#include "platform/audiotoolbox/AUAudioUnit.hpp"
#include "platform/audiotoolbox/AUAudioUnitBusArray.hpp"
#include "platform/audiotoolbox/AudioUnit.hpp"
#include "platform/foundation/NSError.hpp"

namespace {
[[noreturn]] void refuse(OSStatus status) { throw NSError(NSOSStatusErrorDomain, status); }
bool usable(const std::shared_ptr<AVAudioFormat>& f) {
    return f && f->commonFormat() != AVAudioCommonFormat::otherFormat && f->channelCount() > 0;
}
}  // namespace

std::shared_ptr<AUAudioUnitBus> AUAudioUnitBus::create(std::shared_ptr<AVAudioFormat> format) {
    if (!usable(format)) refuse(kAudioUnitErr_FormatNotSupported);
    return std::make_shared<AUAudioUnitBus>(std::move(format));
}

AUAudioUnit* AUAudioUnitBus::ownerAudioUnit() const { return owner_ ? owner_->unit : nullptr; }

void AUAudioUnitBus::setFormat(std::shared_ptr<AVAudioFormat> format) {
    if (!usable(format) || format->channelCount() > maximumChannelCount_) refuse(kAudioUnitErr_FormatNotSupported);
    AUAudioUnit* owner = ownerAudioUnit();
    if (owner) {
        if (owner->renderResourcesAllocated()) refuse(kAudioUnitErr_CannotDoInCurrentContext);
        if (!owner->shouldChangeToFormat(format, this)) refuse(kAudioUnitErr_FormatNotSupported);
    }
    // Stored before the owner is told, so a listener that reads the format back gets the new one.
    format_ = std::move(format);
    if (owner)
        owner->propertyChanged(kAudioUnitProperty_StreamFormat,
                               busType_ == AUAudioUnitBusType::Input ? kAudioUnitScope_Input : kAudioUnitScope_Output,
                               static_cast<AudioUnitElement>(index_));
}

AUAudioUnitBusArray::AUAudioUnitBusArray(AUAudioUnit* owner, AUAudioUnitBusType busType,
                                         std::vector<std::shared_ptr<AUAudioUnitBus>> busses)
    : owner_(owner ? owner->instanceRecord() : nullptr), busType_(busType) {
    replaceBusses(std::move(busses));
}

void AUAudioUnitBusArray::replaceBusses(std::vector<std::shared_ptr<AUAudioUnitBus>> busses) {
    busses_ = std::move(busses);
    for (std::size_t i = 0; i < busses_.size(); ++i) {
        // A null entry is skipped but keeps its place: with {a, null, b}, b gets index 2.
        if (!busses_[i]) continue;
        busses_[i]->owner_ = owner_;
        busses_[i]->busType_ = busType_;
        busses_[i]->index_ = i;
    }
}

AUAudioUnit* AUAudioUnitBusArray::ownerAudioUnit() const { return owner_ ? owner_->unit : nullptr; }
