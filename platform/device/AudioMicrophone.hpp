#pragma once
// The plot package's microphone helper: made with a delegate, it fetches audio from the capture
// device between `startFetchingAudio` and `stopFetchingAudio` and calls the delegate with each
// buffer list, its frame count and its channel count, always as non-interleaved 32-bit float at
// 44,100 Hz, on a delivery thread of its own. Decided here:
// - The device is an input-only RtAudio stream (client name "BrindleMicrophone") on the first
//   backend of the device layer's choice (AudioDeviceSelector::candidates) that has an input:
//   its default input (JACK: the "system" capture ports), at most two channels, at 44,100 Hz when
//   the device offers it, else at its own rate, converted by libsoxr.
// - The device callback only copies into a fixed ring and wakes the delivery thread; a full ring
//   drops the callback's frames. Blocks reach the delegate at most 4096 frames at a time.
// - No input device, a refused open, or a device that stops calling back for a second gives one
//   log line and one empty delivery (0 frames) so readers fall back to 0; nothing is retried
//   until the next start. `stopFetchingAudio` closes the device before it returns.
// - The delegate may stop or start the microphone from any of its calls: a stop there does not
//   wait for the delivery thread, which ends as soon as the call returns.
// - A test may set a generated input in place of the device: it is called from the helper's own
//   thread for blocks of 512 frames at its rate, in real time, and takes the same road.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/audiotoolbox/AudioBufferList.hpp"

class AudioMicrophone;
class RtAudio;

class AudioMicrophoneDelegate {
public:
    virtual ~AudioMicrophoneDelegate() = default;
    virtual void microphoneHasBufferList(AudioMicrophone& microphone, const AudioBufferList* bufferList,
                                         std::uint32_t bufferSize, std::uint32_t numberOfChannels) = 0;
};

class AudioMicrophone {
public:
    static constexpr double kSampleRate = 44100;

    struct TestInput {
        double sampleRate = 44100;
        std::uint32_t channels = 1;
        // Fills `frames` frames of each channel.
        std::function<void(float* const* channels, std::uint32_t channelCount, std::uint32_t frames)> generate;
    };
    // Used by the next start instead of a device while set.
    static void setTestInput(std::optional<TestInput> input);

    explicit AudioMicrophone(std::weak_ptr<AudioMicrophoneDelegate> delegate);
    ~AudioMicrophone();
    AudioMicrophone(const AudioMicrophone&) = delete;
    AudioMicrophone& operator=(const AudioMicrophone&) = delete;

    void startFetchingAudio();
    void stopFetchingAudio();
    bool isFetching() const { return fetching_.load(std::memory_order_acquire); }
    // The device's own rate and channel count while fetching (0 before).
    double deviceSampleRate() const { return deviceRate_; }
    std::uint32_t deviceChannels() const { return channels_; }
    // Frames the device delivered that found the ring full.
    std::uint64_t droppedFrames() const { return dropped_.load(std::memory_order_relaxed); }

private:
    bool start();  // under the control lock; false when nothing was started
    bool openDevice(std::string* why);
    void push(const float* const* channels, std::uint32_t frames);
    void deliverLoop(std::uint64_t session, void* resampler);
    void stopLocked(bool fromDelivery);
    std::unique_lock<std::mutex> controlLock();
    void generateLoop(TestInput input);
    void deliverEmpty();
    void deliver(AudioBufferList* list, const float* const* data, std::uint32_t channels, std::uint32_t frames);
    void wakeDelivery();
    static int callback(void* output, void* input, unsigned int frames, double, unsigned int status, void* self);

    std::weak_ptr<AudioMicrophoneDelegate> delegate_;
    std::mutex control_;
    std::unique_ptr<RtAudio> rt_;
    double deviceRate_ = 0;
    std::uint32_t channels_ = 0;

    // The ring: channels_ × kRingFrames floats, one writer (device), one reader (delivery).
    static constexpr std::uint32_t kRingFrames = 1u << 15;
    std::vector<float> ring_;
    std::atomic<std::uint64_t> written_{0}, read_{0};
    std::mutex wakeMutex_;
    std::condition_variable wake_;
    std::atomic<std::uint64_t> callbacks_{0};
    std::atomic<std::uint64_t> dropped_{0};

    std::atomic<bool> fetching_{false};
    std::atomic<bool> quit_{false};  // the generator's
    // Every start begins a session; a delivery thread ends as soon as its session is over, so a
    // delegate may stop or restart the microphone from its own call.
    std::atomic<std::uint64_t> session_{0};
    std::thread delivery_, generator_;
    // A delivery thread stopped from its own delegate call: it ends by itself, and is joined by
    // the next start, stop or the destructor on another thread.
    std::thread retired_;
    void* resampler_ = nullptr;
};
