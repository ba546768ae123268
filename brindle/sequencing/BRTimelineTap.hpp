#pragma once
// Drives a timeline from the render cycle of an existing audio unit: a render tap on the unit
// renders the timeline in the unit's post-render notification (the default) or in its pre-render
// one, and every timeline callback goes on to the owner's block with (offset, frames) in that
// order. Decided here: only the notifications of output bus 0 drive the timeline, so a unit with
// several output buses still advances it once per buffer.
#include <atomic>
#include <functional>
#include <memory>

#include "brindle/sequencing/BRTimeline.hpp"
#include "brindle/tables/taps/BRRenderTap.hpp"
#include "platform/audiotoolbox/AudioUnit.hpp"
#include "platform/avfoundation/AVAudioNode.hpp"

using BRTimelineBlock = std::function<void(BRTimeline* timeline, const AudioTimeStamp* timeStamp, UInt32 offset,
                                           UInt32 frames, AudioBufferList* ioData)>;

class BRTimelineTap {
public:
    static constexpr UInt32 kPreRender = kAudioUnitRenderAction_PreRender;    // 4
    static constexpr UInt32 kPostRender = kAudioUnitRenderAction_PostRender;  // 8

    // Null, with a log line, when the unit's output format cannot be read.
    static std::shared_ptr<BRTimelineTap> initWithAudioUnit(AudioUnit audioUnit, BRTimelineBlock block);
    // Null, with a log line, when the node is not an audio unit.
    static std::shared_ptr<BRTimelineTap> initWithNode(const std::shared_ptr<AVAudioNode>& node, BRTimelineBlock block);
    ~BRTimelineTap();
    BRTimelineTap(const BRTimelineTap&) = delete;
    BRTimelineTap& operator=(const BRTimelineTap&) = delete;

    BRTimeline* timeline() { return &timeline_; }
    bool preRender() const { return actionFlags_.load(std::memory_order_relaxed) == kPreRender; }
    void setPreRender(bool preRender) {
        actionFlags_.store(preRender ? kPreRender : kPostRender, std::memory_order_relaxed);
    }
    // The notification block the tap installs on the unit.
    BRRenderNotifyBlock renderNotify();
    // Null when the unit refused the notification: the timeline then never renders.
    const std::shared_ptr<BRRenderTap>& renderTap() const { return renderTap_; }
    const AudioStreamBasicDescription& asbd() const { return asbd_; }

private:
    BRTimelineTap() = default;
    static void timelineCallback(void* ref, const AudioTimeStamp* ts, UInt32 frames, UInt32 offset,
                                 AudioBufferList* data);

    BRTimeline timeline_;
    std::shared_ptr<BRRenderTap> renderTap_;
    AudioStreamBasicDescription asbd_{};
    BRTimelineBlock block_;
    std::atomic<UInt32> actionFlags_{kPostRender};
};
