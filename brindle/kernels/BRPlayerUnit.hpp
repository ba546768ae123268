#pragma once
// What the table and disk players' units share around their kernels: one output bus with its own
// memory (at most 2 channels), the point, loop and volume setters that write through to the
// kernel at once with getters that return the value last given (the volume as the kernel limits
// it), the callbacks, start/stop/bypass and the render block. The kernel names its rampers'
// reset at allocation `resetRampers`.
#include <cstdint>
#include <functional>

#include "brindle/internals/BRAudioUnit.hpp"
#include "brindle/internals/BRSettings.hpp"
#include "brindle/internals/BufferedBus.hpp"

template <class Kernel>
class BRPlayerUnit : public BRAudioUnit {
public:
    using Callback = std::function<void()>;
    static constexpr AUAudioChannelCount maximumChannels = 2;

    using BRAudioUnit::BRAudioUnit;

    float startPoint() const { return startPoint_; }
    void setStartPoint(float frames) { kernel_.setStartPoint(startPoint_ = frames); }
    float endPoint() const { return endPoint_; }
    void setEndPoint(float frames) { kernel_.setEndPoint(endPoint_ = frames); }
    float loopStartPoint() const { return loopStartPoint_; }
    void setLoopStartPoint(float frames) { kernel_.setLoopStartPoint(loopStartPoint_ = frames); }
    float loopEndPoint() const { return loopEndPoint_; }
    void setLoopEndPoint(float frames) { kernel_.setLoopEndPoint(loopEndPoint_ = frames); }
    // In force for one pass: dropped by stop and by the end of a pass without loop.
    float tempStartPoint() const { return tempStartPoint_; }
    void setTempStartPoint(float frames) { kernel_.setTempStartPoint(tempStartPoint_ = frames); }
    float tempEndPoint() const { return tempEndPoint_; }
    void setTempEndPoint(float frames) { kernel_.setTempEndPoint(tempEndPoint_ = frames); }
    bool loop() const { return loop_; }
    void setLoop(bool loop) { kernel_.setLoop(loop_ = loop); }
    float volume() const { return volume_; }
    void setVolume(float volume) {
        kernel_.setVolume(volume);
        volume_ = kernel_.volume();
    }

    // Called on the render thread.
    const Callback& completionHandler() const { return completionHandler_; }
    void setCompletionHandler(Callback handler) { kernel_.setCompletionHandler(completionHandler_ = std::move(handler)); }
    const Callback& loopCallback() const { return loopCallback_; }
    void setLoopCallback(Callback callback) { kernel_.setLoopCallback(loopCallback_ = std::move(callback)); }
    // Called on the thread that loads.
    const Callback& loadCompletionHandler() const { return loadCompletionHandler_; }
    void setLoadCompletionHandler(Callback handler) {
        kernel_.setLoadCompletionHandler(loadCompletionHandler_ = std::move(handler));
    }

    double position() const { return kernel_.position(); }
    void start() override { kernel_.start(); }
    void stop() override { kernel_.stop(); }
    bool isPlaying() const override { return kernel_.isPlaying(); }
    bool isSetUp() const override { return kernel_.isSetUp(); }
    void setShouldBypassEffect(bool bypass) override {
        BRAudioUnit::setShouldBypassEffect(bypass);
        if (bypass)
            stop();
        else
            start();
    }

    void allocateRenderResources() override {
        BRAudioUnit::allocateRenderResources();
        outputBusBuffer_.allocateRenderResources(maximumFramesToRender());
        const auto& format = outputBus->format();
        kernel_.init(static_cast<std::int32_t>(format->channelCount()), format->sampleRate());
        kernel_.setSetUp();
        kernel_.resetRampers();
        kernel_.setRendering(true);
    }

    void deallocateRenderResources() override {
        BRAudioUnit::deallocateRenderResources();
        outputBusBuffer_.deallocateRenderResources();
        kernel_.setRendering(false);
    }

    AUInternalRenderBlock internalRenderBlock() override {
        return [this](AudioUnitRenderActionFlags*, const AudioTimeStamp* timestamp, AUAudioFrameCount frameCount,
                      NSInteger, AudioBufferList* outputData, const AURenderEvent* events,
                      const AURenderPullInputBlock&) -> AUAudioUnitStatus {
            outputBusBuffer_.prepareOutputBufferList(outputData, frameCount, true);
            kernel_.setBuffer(outputData);
            kernel_.processWithEvents(timestamp, frameCount, events);
            return noErr;
        };
    }

    Kernel& kernel() { return kernel_; }

protected:
    // The ramp duration, the kernel made for the default format and the output bus; the units
    // add their parameter trees.
    void createKernelAndBus() {
        setRampDuration(BRSettings::rampDuration());
        kernel_.init(static_cast<std::int32_t>(defaultFormat->channelCount()), defaultFormat->sampleRate());
        outputBusBuffer_.init(defaultFormat, maximumChannels);
    }

    Kernel kernel_;

private:
    BufferedBus outputBusBuffer_;
    float startPoint_ = 0, endPoint_ = 1, loopStartPoint_ = 0, loopEndPoint_ = 1;
    float tempStartPoint_ = 0, tempEndPoint_ = 1;
    bool loop_ = false;
    float volume_ = 1;
    Callback completionHandler_, loopCallback_, loadCompletionHandler_;
};
