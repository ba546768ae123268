#pragma once
// Forwards every render notification of one audio unit (before and after each render) to a
// block, on the unit's render thread; the block's status is ignored. Release removes the
// notification, waits for a callback already inside the block to leave it, and keeps the block
// alive 0.2 s longer on the main queue, so a render that is under way never meets freed memory.
#include <atomic>
#include <functional>
#include <memory>

#include "platform/audiotoolbox/AudioUnit.hpp"
#include "platform/avfoundation/AVAudioNode.hpp"

using BRRenderNotifyBlock = std::function<OSStatus(AudioUnitRenderActionFlags* ioActionFlags,
                                                   const AudioTimeStamp* inTimeStamp, UInt32 inBusNumber,
                                                   UInt32 inNumberFrames, AudioBufferList* ioData)>;

class BRRenderTap {
public:
    // Null, with a log line, when the node is not an audio unit.
    static std::shared_ptr<BRRenderTap> initWithNode(const std::shared_ptr<AVAudioNode>& node,
                                                     BRRenderNotifyBlock block);
    // Null, with a log line, without a unit or when the unit refuses the notification. Without a
    // block it logs, registers anyway and does nothing on each render.
    static std::shared_ptr<BRRenderTap> initWithAudioUnit(AudioUnit audioUnit, BRRenderNotifyBlock block);
    ~BRRenderTap();
    BRRenderTap(const BRRenderTap&) = delete;
    BRRenderTap& operator=(const BRRenderTap&) = delete;

    const BRRenderNotifyBlock& renderNotifyBlock() const { return state_->block; }
    AudioUnit audioUnit() const { return audioUnit_; }

private:
    struct State {
        BRRenderNotifyBlock block;
        std::atomic<int> inFlight{0};
    };
    BRRenderTap() = default;
    static OSStatus callback(void* refCon, AudioUnitRenderActionFlags* flags, const AudioTimeStamp* ts, UInt32 bus,
                             UInt32 frames, AudioBufferList* data);

    AudioUnit audioUnit_ = nullptr;
    std::shared_ptr<ComponentInstanceRecord> record_;  // keeps the handle valid
    std::shared_ptr<State> state_;
};

// The plain name of a type, for log lines.
std::string BRTapClassName(const std::type_info& type);
