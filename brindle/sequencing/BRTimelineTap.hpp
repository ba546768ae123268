#pragma once
// Drives a timeline from the renders of one unit: a render observer on the node's unit runs the
// timeline once per render of output bus 0, before the render (pre-render) or after it, and while
// the timeline runs calls the block on the render thread with the timeline, the cycle's start in
// timeline time and its frame count. The block is stored once and never rebuilt on the render
// thread; the observer keeps the timeline and the block alive for as long as the unit may call it.
#include <atomic>
#include <functional>
#include <memory>

#include "brindle/sequencing/BRTimeline.hpp"
#include "platform/avfoundation/AVAudioUnit.hpp"

class BRTimelineTap {
public:
    using TimelineBlock = std::function<void(BRTimeline& timeline, const AudioTimeStamp& timeStamp,
                                             AUAudioFrameCount frames)>;

    // Null when the node has no unit or its output stream format cannot be read.
    static std::shared_ptr<BRTimelineTap> initWithNode(const std::shared_ptr<AVAudioUnit>& node, TimelineBlock block);
    ~BRTimelineTap();
    BRTimelineTap(const BRTimelineTap&) = delete;
    BRTimelineTap& operator=(const BRTimelineTap&) = delete;

    // YES runs the timeline before each render, NO after it (the default).
    void setPreRender(bool preRender) { shared_->preRender.store(preRender, std::memory_order_relaxed); }
    bool preRender() const { return shared_->preRender.load(std::memory_order_relaxed); }
    BRTimeline& timeline() const { return shared_->timeline; }

private:
    struct Shared {
        Shared(const AudioStreamBasicDescription& format, TimelineBlock b) : timeline(format), block(std::move(b)) {}
        BRTimeline timeline;
        TimelineBlock block;
        std::atomic<bool> preRender{false};
    };
    BRTimelineTap(std::shared_ptr<AUAudioUnit> unit, std::shared_ptr<Shared> shared);

    std::weak_ptr<AUAudioUnit> unit_;
    std::shared_ptr<Shared> shared_;
    NSInteger token_ = 0;
};
