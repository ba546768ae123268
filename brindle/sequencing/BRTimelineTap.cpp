#include "brindle/sequencing/BRTimelineTap.hpp"

#include "platform/audiotoolbox/AUAudioUnitBus.hpp"
#include "platform/audiotoolbox/CoreAudioTypes.hpp"

std::shared_ptr<BRTimelineTap> BRTimelineTap::initWithNode(const std::shared_ptr<AVAudioUnit>& node,
                                                           TimelineBlock block) {
    auto unit = node ? node->auAudioUnit() : nullptr;
    auto busses = unit ? unit->outputBusses() : nullptr;
    auto bus = busses ? (*busses)[0] : nullptr;
    auto format = bus ? bus->format() : nullptr;
    if (!format || format->sampleRate() <= 0) return nullptr;
    auto shared = std::make_shared<Shared>(format->streamDescription(), std::move(block));
    return std::shared_ptr<BRTimelineTap>(new BRTimelineTap(std::move(unit), std::move(shared)));
}

BRTimelineTap::BRTimelineTap(std::shared_ptr<AUAudioUnit> unit, std::shared_ptr<Shared> shared)
    : unit_(unit), shared_(std::move(shared)) {
    token_ = unit->tokenByAddingRenderObserver(
        [s = shared_](AudioUnitRenderActionFlags flags, const AudioTimeStamp* ts, AUAudioFrameCount frames,
                      NSInteger bus) {
            if (bus != 0 || !ts) return;
            const bool pre = s->preRender.load(std::memory_order_relaxed);
            const auto wanted = pre ? kAudioUnitRenderAction_PreRender : kAudioUnitRenderAction_PostRender;
            if (!(flags & wanted)) return;
            AudioTimeStamp timelineTime;
            if (s->timeline.render(*ts, frames, &timelineTime) && s->block) s->block(s->timeline, timelineTime, frames);
        });
}

BRTimelineTap::~BRTimelineTap() {
    if (auto unit = unit_.lock()) unit->removeRenderObserver(token_);
}
