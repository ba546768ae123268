#pragma once
// Queues what an audio unit renders (after each render, with its time stamp) in a lock-free
// circular buffer, keeping about the latest second (queue time 0 or less) or quarter second (any
// positive queue time) plus 20 % head room: when free space falls below the head room the render
// side drops the oldest records, but only when it gets the consumer lock without waiting. A
// consumer on any one thread fetches records one at a time or fills PCM buffers.
// `copyNextBufferList` gives the destination the record's buffer count and byte sizes; a
// destination with fewer buffers, or one smaller than the record's, gets nothing and the record
// stays (false). Release removes the render tap at once and frees the queue 0.2 s later on the
// main queue.
#include <cstdint>
#include <memory>
#include <mutex>

#include "brindle/tables/taps/BRRenderTap.hpp"
#include "platform/audiotoolbox/TPCircularBuffer.hpp"
#include "platform/avfoundation/AVAudioPCMBuffer.hpp"

class BRLazyTap {
public:
    static std::shared_ptr<BRLazyTap> initWithAudioUnit(AudioUnit audioUnit, double queueTime = 0);
    static std::shared_ptr<BRLazyTap> initWithNode(const std::shared_ptr<AVAudioNode>& node, double queueTime = 0);
    ~BRLazyTap();
    BRLazyTap(const BRLazyTap&) = delete;
    BRLazyTap& operator=(const BRLazyTap&) = delete;

    const std::shared_ptr<AVAudioFormat>& format() const { return format_; }
    std::int32_t headRoom() const { return storage_->headRoom; }
    std::uint32_t maxFrames() const { return maxFrames_; }
    // The capacity asked of the circular buffer, in bytes.
    std::uint32_t capacityBytes() const { return capacityBytes_; }
    // Held by every consumer operation; the render side only tries it.
    std::mutex& consumerLock() const { return storage_->consumerLock; }
    // A new block over this tap's queue (what the render tap calls).
    BRRenderNotifyBlock renderNotifyBlock() const;

    void clear();
    bool copyNextBufferList(AudioBufferList* bufferList, AudioTimeStamp* timeStamp);
    bool fillNextBuffer(AVAudioPCMBuffer& buffer, AudioTimeStamp* timeStamp);

private:
    struct Storage {
        TPCircularBuffer circularBuffer;
        std::mutex consumerLock;
        AudioStreamBasicDescription asbd;
        std::int32_t headRoom = 0;
        ~Storage() { TPCircularBufferCleanup(&circularBuffer); }
    };
    BRLazyTap() = default;

    std::shared_ptr<AVAudioFormat> format_;
    std::uint32_t maxFrames_ = 0;
    std::uint32_t capacityBytes_ = 0;
    std::shared_ptr<Storage> storage_;
    std::shared_ptr<BRRenderTap> tap_;
};
