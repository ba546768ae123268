#pragma once
// A tap on one output bus of a node. The render thread copies each rendered cycle into the tap's
// fixed ring (a full ring drops the cycle and counts it); the engine's tap thread cuts the ring
// into buffers of exactly `bufferSize` frames and calls the block there with the time of each
// buffer's first frame. The block may remove its own tap; once removed it is not called again.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/audiotoolbox/AudioBufferList.hpp"
#include "platform/audiotoolbox/AudioTimeStamp.hpp"
#include "platform/audiotoolbox/CoreAudioTypes.hpp"
#include "platform/avfoundation/AVAudioPCMBuffer.hpp"
#include "platform/avfoundation/AVAudioTime.hpp"

class AVAudioNode;
using AVAudioNodeBus = std::uint64_t;
using AVAudioNodeTapBlock = std::function<void(const std::shared_ptr<AVAudioPCMBuffer>& buffer,
                                               const std::shared_ptr<AVAudioTime>& when)>;

class AVAudioNodeTap {
public:
    AVAudioNodeTap(AVAudioNodeBus bus, AVAudioFrameCount bufferSize, std::shared_ptr<AVAudioFormat> format,
                   AVAudioNodeTapBlock block);

    // Render thread.
    void push(const AudioBufferList* data, AUAudioFrameCount frames, const AudioTimeStamp& ts);
    // Tap thread: delivers every whole buffer that is waiting; returns how many.
    std::size_t deliver();
    bool hasWholeBuffer() const;

    AVAudioNodeBus bus() const { return bus_; }
    void markRemoved() { removed_.store(true, std::memory_order_release); }
    bool isRemoved() const { return removed_.load(std::memory_order_acquire); }
    std::uint64_t droppedFrames() const { return dropped_.load(std::memory_order_relaxed); }

private:
    AVAudioNodeBus bus_;
    AVAudioFrameCount bufferSize_;
    std::shared_ptr<AVAudioFormat> format_;
    AVAudioNodeTapBlock block_;
    std::uint32_t channels_;
    std::size_t capacity_;  // frames
    std::vector<float> ring_;
    AudioBufferListPtr staging_;
    std::atomic<std::uint64_t> written_{0}, read_{0};
    std::atomic<double> firstSampleTime_{0};
    std::atomic<std::uint64_t> firstHostTime_{0};
    std::atomic<bool> started_{false};
    std::atomic<bool> removed_{false};
    std::atomic<std::uint64_t> dropped_{0};
};
