/*
 * Moves rendered audio from a unit's render thread to a consumer through a circular buffer of
 * time-stamped records. Setup reads the unit's output format, sizes and allocates the queue, then
 * registers the render block. From then on the block appends after a render, while clear(),
 * copyNextBufferList() and fillNextBuffer() take the consumer lock and remove from the other end.
 * The queue sits in a Storage that the block owns jointly with the tap, so it can outlast the tap.
 */
#include "brindle/tables/taps/BRLazyTap.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/avfoundation/AVAudioUnit.hpp"
#include "platform/foundation/DispatchQueue.hpp"
#include "platform/foundation/OSLog.hpp"

namespace {
constexpr OSStatus kMemFullError = -108;
}  // namespace

std::shared_ptr<BRLazyTap> BRLazyTap::initWithNode(const std::shared_ptr<AVAudioNode>& node, double queueTime) {
    auto unit = std::dynamic_pointer_cast<AVAudioUnit>(node);
    if (!unit) {
        NSLog(BRTapClassName(typeid(BRLazyTap)) + " doesn't have an accessible audioUnit");
        return nullptr;
    }
    return initWithAudioUnit(unit->audioUnit(), queueTime);
}

std::shared_ptr<BRLazyTap> BRLazyTap::initWithAudioUnit(AudioUnit audioUnit, double queueTime) {
    AudioStreamBasicDescription asbd;
    UInt32 size = sizeof asbd;
    const OSStatus status =
        AudioUnitGetProperty(audioUnit, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, &asbd, &size);
    if (status != noErr) {
        std::printf("%s OSStatus %d %d\n", __FILE_NAME__, static_cast<int>(status), __LINE__);
        return nullptr;
    }
    std::shared_ptr<BRLazyTap> tap(new BRLazyTap());
    tap->format_ = AVAudioFormat::fromStreamDescription(asbd);
    tap->storage_ = std::make_shared<Storage>();
    Storage& s = *tap->storage_;
    s.asbd = asbd;
    // Only the sign of the queue time counts: any positive value keeps a quarter second.
    const double seconds = queueTime > 0 ? 0.25 : 1.0;
    const double frames = seconds * asbd.mSampleRate;
    // Worked out in double first, so an extreme rate is rejected before the integer arithmetic
    // below can overflow. Stereo float at 44100 Hz gives 4 * 2 * 52921 = 423368 here and 423360 in
    // capacityBytes_.
    const double bytes = double(asbd.mBytesPerFrame) * asbd.mChannelsPerFrame * (frames * 1.2 + 1);
    // The negated comparisons refuse a NaN as well.
    if (!(frames >= 1) || !(bytes < 0x7FFFFFFF)) {
        std::printf("%s OSStatus %d %d\n", __FILE_NAME__, static_cast<int>(kAudio_ParamError), __LINE__);
        return nullptr;
    }
    tap->maxFrames_ = static_cast<std::uint32_t>(frames);
    s.headRoom = static_cast<std::int32_t>(tap->maxFrames_ * 0.2);
    tap->capacityBytes_ = asbd.mBytesPerFrame * asbd.mChannelsPerFrame * (tap->maxFrames_ + std::uint32_t(s.headRoom));
    if (!TPCircularBufferInit(&s.circularBuffer, tap->capacityBytes_)) {
        std::printf("%s OSStatus %d %d\n", __FILE_NAME__, static_cast<int>(kMemFullError), __LINE__);
        return nullptr;
    }
    // Comes last because a unit rendering on another thread may call the block as soon as it is
    // registered, and the queue must be ready by then.
    tap->tap_ = BRRenderTap::initWithAudioUnit(audioUnit, tap->renderNotifyBlock());
    if (!tap->tap_) return nullptr;
    return tap;
}

BRLazyTap::~BRLazyTap() {
    // Must go first: it removes the notification and waits out a block that is still running. The
    // render tap's state also holds the block, and through it the Storage, so the queue is freed
    // with the last of these references.
    tap_.reset();
    if (storage_) DispatchQueue::main().asyncAfter(0.2, [storage = std::move(storage_)] {});
}

BRRenderNotifyBlock BRLazyTap::renderNotifyBlock() const {
    // Captures the Storage and not `this`, so the block can still run after the tap is destroyed.
    return [storage = storage_](AudioUnitRenderActionFlags* flags, const AudioTimeStamp* ts, UInt32, UInt32 frames,
                                AudioBufferList* data) -> OSStatus {
        if (!flags || !(*flags & kAudioUnitRenderAction_PostRender) || !data) return noErr;
        Storage& s = *storage;
        std::uint32_t space = TPCircularBufferGetAvailableSpace(&s.circularBuffer, &s.asbd);
        if (space < std::uint32_t(s.headRoom)) {
            // Dropping a record moves the read end, which the consumer also moves, hence the lock.
            // Waiting for it would stall rendering, so without it nothing is dropped.
            std::unique_lock<std::mutex> lock(s.consumerLock, std::try_to_lock);
            if (lock.owns_lock()) {
                while (space < std::uint32_t(s.headRoom) && TPCircularBufferNextBufferList(&s.circularBuffer, nullptr)) {
                    TPCircularBufferConsumeNextBufferList(&s.circularBuffer);
                    space = TPCircularBufferGetAvailableSpace(&s.circularBuffer, &s.asbd);
                }
            }
        }
        // When room is still short, the new slice is lost and the queued records stay.
        if (space < frames || !TPCircularBufferCopyAudioBufferList(&s.circularBuffer, data, ts)) {
            // One write(2): no stdio lock and no allocation on the render thread.
            static constexpr char kNoRoom[] = "AVLazy tap error in render callback - No Room!\n";
            [[maybe_unused]] auto written = ::write(STDOUT_FILENO, kNoRoom, sizeof kNoRoom - 1);
        }
        return noErr;
    };
}

void BRLazyTap::clear() {
    std::lock_guard<std::mutex> lock(storage_->consumerLock);
    TPCircularBufferClear(&storage_->circularBuffer);
}

// False has two meanings: an empty queue zeroes the time stamp, while a destination that doesn't
// fit leaves it untouched. The destination's byte sizes are read as capacity and then overwritten
// with the record's, so a caller that reuses a 2400-byte buffer after a 2048-byte record must
// restore the size to get the full room back.
bool BRLazyTap::copyNextBufferList(AudioBufferList* destination, AudioTimeStamp* timeStamp) {
    Storage& s = *storage_;
    std::lock_guard<std::mutex> lock(s.consumerLock);
    AudioTimeStamp stamp;
    AudioBufferList* next = TPCircularBufferNextBufferList(&s.circularBuffer, &stamp);
    if (!next) {
        if (timeStamp) *timeStamp = AudioTimeStamp{};
        return false;
    }
    if (!destination || destination->mNumberBuffers < next->mNumberBuffers) return false;
    for (UInt32 i = 0; i < next->mNumberBuffers; ++i)
        if (!destination->mBuffers[i].mData || destination->mBuffers[i].mDataByteSize < next->mBuffers[i].mDataByteSize)
            return false;
    if (timeStamp) *timeStamp = stamp;
    destination->mNumberBuffers = next->mNumberBuffers;
    for (UInt32 i = 0; i < next->mNumberBuffers; ++i) {
        destination->mBuffers[i].mDataByteSize = next->mBuffers[i].mDataByteSize;
        std::memcpy(destination->mBuffers[i].mData, next->mBuffers[i].mData, next->mBuffers[i].mDataByteSize);
    }
    // Consumed after the copy, since from here on the render side may overwrite the memory `next`
    // points to.
    TPCircularBufferConsumeNextBufferList(&s.circularBuffer);
    return true;
}

bool BRLazyTap::fillNextBuffer(AVAudioPCMBuffer& buffer, AudioTimeStamp* timeStamp) {
    Storage& s = *storage_;
    std::lock_guard<std::mutex> lock(s.consumerLock);
    buffer.setFrameLength(0);
    AudioTimeStamp stamp;
    const bool any = TPCircularBufferNextBufferList(&s.circularBuffer, &stamp) != nullptr;
    if (timeStamp) *timeStamp = any ? stamp : AudioTimeStamp{};
    const UInt32 bpf = s.asbd.mBytesPerFrame;
    const AudioBufferList* target = buffer.audioBufferList();
    AudioBufferList* next = nullptr;
    while ((next = TPCircularBufferNextBufferList(&s.circularBuffer, nullptr)) &&
           buffer.frameLength() < buffer.frameCapacity()) {
        const AVAudioFrameCount length = buffer.frameLength();
        const UInt32 k = bpf ? next->mBuffers[0].mDataByteSize / bpf : 0;
        // The smaller of what is free and what the record holds: with capacity 1000 and two
        // 512-frame records, 512 and then 488, leaving 24 queued for the next call.
        const UInt32 f = std::min(buffer.frameCapacity() - length, k);
        // Never past either side, whatever buffer the caller hands in.
        for (UInt32 i = 0; i < next->mNumberBuffers && target && i < target->mNumberBuffers; ++i) {
            const std::size_t offset = std::size_t(bpf) * length;
            // Zero instead of a wrapped unsigned difference when the offset is at or past the end.
            const std::size_t room = target->mBuffers[i].mDataByteSize > offset ? target->mBuffers[i].mDataByteSize - offset : 0;
            const std::size_t bytes = std::min({std::size_t(f) * bpf, std::size_t(next->mBuffers[i].mDataByteSize), room});
            std::memcpy(static_cast<std::uint8_t*>(target->mBuffers[i].mData) + offset, next->mBuffers[i].mData, bytes);
        }
        buffer.setFrameLength(length + f);
        TPCircularBufferConsumeNextBufferListPartial(&s.circularBuffer, f, &s.asbd);
    }
    return buffer.frameLength() > 0;
}
