/*
 * Connects a unit's render notifications to a timeline, and the timeline's callbacks to a block.
 * Setup reads the unit's output format first, as the timeline is initialised with it, and installs
 * the notification last, once block and timeline are ready for a render. In a render cycle the
 * notification lambda picks one phase and renders the timeline, whose callback passes the segment
 * on to the block.
 */
#include "brindle/sequencing/BRTimelineTap.hpp"

#include "brindle/internals/BRLog.hpp"
#include "platform/avfoundation/AVAudioUnit.hpp"

std::shared_ptr<BRTimelineTap> BRTimelineTap::initWithAudioUnit(AudioUnit audioUnit, BRTimelineBlock block) {
    // The private constructor rules out make_shared.
    std::shared_ptr<BRTimelineTap> tap(new BRTimelineTap());
    UInt32 size = sizeof(AudioStreamBasicDescription);
    const OSStatus status =
        AudioUnitGetProperty(audioUnit, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, &tap->asbd_, &size);
    if (status != noErr) {
        BRLog("BRTimingTap initWithAudioUnit get kAudioUnitProperty_StreamFormat status = " + std::to_string(status));
        return nullptr;
    }
    tap->block_ = std::move(block);
    // The timeline keeps a raw pointer to the tap, which stays valid because the tap lives on the
    // heap and can't be copied.
    BRTimelineInit(&tap->timeline_, tap->asbd_, &BRTimelineTap::timelineCallback, tap.get());
    tap->renderTap_ = BRRenderTap::initWithAudioUnit(audioUnit, tap->renderNotify());
    return tap;
}

std::shared_ptr<BRTimelineTap> BRTimelineTap::initWithNode(const std::shared_ptr<AVAudioNode>& node,
                                                           BRTimelineBlock block) {
    auto unit = std::dynamic_pointer_cast<AVAudioUnit>(node);
    if (!unit) {
        BRLog((node ? BRTapClassName(typeid(*node)) : std::string("nil")) +
              " doesn't have an accessible audioUnit, can't set render notify!");
        return nullptr;
    }
    return initWithAudioUnit(unit->audioUnit(), std::move(block));
}

BRTimelineTap::~BRTimelineTap() {
    // The notification reads the timeline through raw addresses: it goes first.
    renderTap_.reset();
}

BRRenderNotifyBlock BRTimelineTap::renderNotify() {
    // The flags are reached by address and loaded at each notification, so a changed phase applies
    // without reinstalling. With 8 selected, a notification carrying 4 gives 4 & 8 = 0 and is
    // skipped.
    return [flags = &actionFlags_, timeline = &timeline_](AudioUnitRenderActionFlags* ioActionFlags,
                                                         const AudioTimeStamp* ts, UInt32 bus, UInt32 frames,
                                                         AudioBufferList* data) -> OSStatus {
        if (bus != 0 || !ioActionFlags) return noErr;
        if (*ioActionFlags & flags->load(std::memory_order_relaxed)) BRTimelineRender(timeline, ts, frames, data);
        return noErr;
    };
}

void BRTimelineTap::timelineCallback(void* ref, const AudioTimeStamp* ts, UInt32 frames, UInt32 offset,
                                     AudioBufferList* data) {
    auto* tap = static_cast<BRTimelineTap*>(ref);
    if (tap->block_) tap->block_(&tap->timeline_, ts, offset, frames, data);
}
