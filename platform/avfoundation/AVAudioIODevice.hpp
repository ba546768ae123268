#pragma once
// The device behind an engine's input and output nodes. A backend renders by calling the callback
// given to `start` on its own real-time thread, once per cycle, with the output to fill and the
// captured input (null when it has none). `stop` returns after the last callback has finished.
// `framesPerCycle` is the most frames one callback is ever given (a backend splits longer device
// periods), so render buffers sized for it always suffice.
// Engines take their device from `AVAudioIODevice::factory()`: by default the backend chosen by
// platform/device (AudioDeviceSelector.hpp), the null device when there is none.
// A backend whose device stops delivering, disappears or changes its configuration calls the
// change handler, on a thread of its own, with the device already stopped.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/audiotoolbox/AudioBufferList.hpp"
#include "platform/audiotoolbox/AudioTimeStamp.hpp"
#include "platform/audiotoolbox/CoreAudioTypes.hpp"
#include "platform/avfoundation/AVAudioFormat.hpp"

class AVAudioIODevice {
public:
    using RenderCallback = std::function<void(AUAudioFrameCount frames, AudioBufferList* output,
                                              const AudioBufferList* input, const AudioTimeStamp& timestamp)>;
    using Factory = std::function<std::shared_ptr<AVAudioIODevice>()>;

    virtual ~AVAudioIODevice() = default;
    virtual std::shared_ptr<AVAudioFormat> outputFormat() const = 0;
    virtual std::shared_ptr<AVAudioFormat> inputFormat() const = 0;
    virtual AUAudioFrameCount framesPerCycle() const = 0;
    virtual void start(RenderCallback callback) = 0;  // throws NSError
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;

    static Factory& factory();

    // The owner's handler (an engine); cleared by the owner before it goes away. Once this returns
    // no earlier handler is running or will run (unless this thread is the one running it). The
    // handler runs without any lock of the device held, so it may take its owner's locks; the
    // owner must not call this holding a lock the handler takes while a handler may be running.
    void setConfigurationChangeHandler(std::function<void()> handler) {
        std::unique_lock<std::mutex> lock(handlerMutex_);
        handler_ = std::move(handler);
        handlerIdle_.wait(lock, [this] { return handlerThread_ == std::thread::id{} ||
                                                handlerThread_ == std::this_thread::get_id(); });
    }

protected:
    void configurationChanged() {
        std::function<void()> handler;
        {
            std::unique_lock<std::mutex> lock(handlerMutex_);
            handlerIdle_.wait(lock, [this] { return handlerThread_ == std::thread::id{}; });
            if (!handler_) return;
            handler = handler_;
            handlerThread_ = std::this_thread::get_id();
        }
        handler();
        std::lock_guard<std::mutex> lock(handlerMutex_);
        handlerThread_ = {};
        handlerIdle_.notify_all();
    }

private:
    std::mutex handlerMutex_;
    std::condition_variable handlerIdle_;
    std::function<void()> handler_;
    std::thread::id handlerThread_;  // the thread running a copy of the handler, none when idle
};
