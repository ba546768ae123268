#pragma once
// Pitch and amplitude of the microphone, outside any graph. The microphone helper delivers on its
// own thread; each buffer's channel 0 is copied there and tracked on the main queue by one kit
// pitch tracker whose context is fixed at 44,100 Hz, one channel. The values are those after the
// last sample of the latest buffer (an empty buffer gives 0 and 0), written on the main queue.
// The microphone runs between `start` and `stop` only.
#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/device/AudioMicrophone.hpp"

class BRMicrophoneTrackerEngine : public std::enable_shared_from_this<BRMicrophoneTrackerEngine> {
public:
    static std::shared_ptr<BRMicrophoneTrackerEngine> initWithHopSize(std::uint32_t hopSize, std::uint32_t peakCount);
    static std::shared_ptr<BRMicrophoneTrackerEngine> create() { return initWithHopSize(4096, 20); }
    ~BRMicrophoneTrackerEngine();

    void start();
    void stop();
    float amplitude() const { return amplitude_.load(std::memory_order_relaxed); }
    void setAmplitude(float value) { amplitude_.store(value, std::memory_order_relaxed); }
    float frequency() const { return frequency_.load(std::memory_order_relaxed); }
    void setFrequency(float value) { frequency_.store(value, std::memory_order_relaxed); }
    const AudioMicrophone& microphone() const { return *microphone_; }

private:
    struct Tracker;
    class Receiver;
    BRMicrophoneTrackerEngine() = default;

    std::shared_ptr<Tracker> tracker_;
    // The microphone's delegate; never owns the engine, so the delivery thread cannot end it.
    std::shared_ptr<Receiver> receiver_;
    std::unique_ptr<AudioMicrophone> microphone_;
    std::atomic<float> amplitude_{0.0f};
    std::atomic<float> frequency_{0.0f};
};
