#pragma once
// The device behind an engine's input and output nodes. A backend renders by calling the callback
// given to `start` on its own real-time thread, once per cycle, with the output to fill and the
// captured input (null when it has none). `stop` returns after the last callback has finished.
// Engines take their device from `AVAudioIODevice::factory()`, the null device unless a real
// backend has been installed there.
#include <functional>
#include <memory>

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
};
