/*
 * Registers a static callback with an audio unit and passes its notifications on to a caller's
 * block. The registration carries a raw pointer to a State, which holds the block and a count of
 * running callbacks; the destructor uses that count and a delayed release to keep State alive long
 * enough. BRTapClassName() supplies readable type names for log lines.
 */
#include "brindle/tables/taps/BRRenderTap.hpp"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <thread>
#include <typeinfo>

#include "platform/avfoundation/AVAudioUnit.hpp"
#include "platform/foundation/DispatchQueue.hpp"
#include "platform/foundation/OSLog.hpp"

std::string BRTapClassName(const std::type_info& type) {
    int status = 0;
    // The demangled name is allocated with malloc and so freed below. If demangling fails the raw
    // name is used, and freeing a null pointer does nothing.
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string result = status == 0 && name ? name : type.name();
    std::free(name);
    return result;
}

std::shared_ptr<BRRenderTap> BRRenderTap::initWithNode(const std::shared_ptr<AVAudioNode>& node,
                                                       BRRenderNotifyBlock block) {
    auto unit = std::dynamic_pointer_cast<AVAudioUnit>(node);
    if (!unit) {
        // Applying typeid to a dereferenced null pointer would throw, hence the separate "nil".
        NSLog((node ? BRTapClassName(typeid(*node)) : std::string("nil")) + " doesn't have an accessible audioUnit");
        return nullptr;
    }
    return initWithAudioUnit(unit->audioUnit(), std::move(block));
}

std::shared_ptr<BRRenderTap> BRRenderTap::initWithAudioUnit(AudioUnit audioUnit, BRRenderNotifyBlock block) {
    if (!audioUnit) {
        NSLog("BRRenderTap.initWithAudioUnit needs an audio unit");
        return nullptr;
    }
    std::shared_ptr<BRRenderTap> tap(new BRRenderTap());
    tap->audioUnit_ = audioUnit;
    if (audioUnit->unit) tap->record_ = audioUnit->unit->instanceRecord();
    tap->state_ = std::make_shared<State>();
    // Stored before registration, since a render on another thread may call the block at once.
    tap->state_->block = std::move(block);
    if (!tap->state_->block) NSLog("BRRenderTap.initWithAudioUnit - no render notify block!");
    const OSStatus status = AudioUnitAddRenderNotify(audioUnit, &BRRenderTap::callback, tap->state_.get());
    if (status != noErr) {
        NSLog("BRRenderTap AudioUnitAddRenderNotify error " + std::to_string(status));
        tap->audioUnit_ = nullptr;  // nothing to remove
        return nullptr;
    }
    return tap;
}

OSStatus BRRenderTap::callback(void* refCon, AudioUnitRenderActionFlags* flags, const AudioTimeStamp* ts, UInt32 bus,
                               UInt32 frames, AudioBufferList* data) {
    auto* state = static_cast<State*>(refCon);
    state->inFlight.fetch_add(1, std::memory_order_acq_rel);
    if (state->block) state->block(flags, ts, bus, frames, data);
    state->inFlight.fetch_sub(1, std::memory_order_acq_rel);
    return noErr;
}

// Must not run inside the tap's own block: that callback would count as in flight and the wait
// would not end.
BRRenderTap::~BRRenderTap() {
    if (!audioUnit_ || !state_) return;
    const OSStatus status = AudioUnitRemoveRenderNotify(audioUnit_, &BRRenderTap::callback, state_.get());
    if (status != noErr) std::printf("%s OSStatus %d %d\n", "BRRenderTap", static_cast<int>(status), __LINE__);
    while (state_->inFlight.load(std::memory_order_acquire) != 0) std::this_thread::yield();
    // Covers a render that had already picked up the callback but not yet raised inFlight when the
    // loop read zero.
    DispatchQueue::main().asyncAfter(0.2, [state = std::move(state_)] {});
}
