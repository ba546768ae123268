#pragma once
// The wave-table player's unit: the kernel inside, one output bus with its own memory (at most 2
// channels), and a tree of six parameters of which only "rate" (limited to −10…10) and "volume"
// (0…10) act. Point, loop, rate and volume setters write through to the kernel at once; each
// getter returns the value last given (the volume as limited). Once render resources are
// allocated, tree changes reach the kernel as ramps.
#include <cstdint>
#include <functional>

#include "brindle/internals/BRAudioUnit.hpp"
#include "brindle/internals/BufferedBus.hpp"
#include "brindle/kernels/BRWaveTableDSPKernel.hpp"

class BRWaveTableAudioUnit : public BRAudioUnit {
public:
    using Callback = std::function<void()>;

    explicit BRWaveTableAudioUnit(const AudioComponentDescription& componentDescription,
                                  AudioComponentInstantiationOptions options = 0);

    void createParameters() override;

    float startPoint() const { return startPoint_; }
    void setStartPoint(float frames);
    float endPoint() const { return endPoint_; }
    void setEndPoint(float frames);
    float loopStartPoint() const { return loopStartPoint_; }
    void setLoopStartPoint(float frames);
    float loopEndPoint() const { return loopEndPoint_; }
    void setLoopEndPoint(float frames);
    // In force for one pass: dropped by stop and by the end of a pass without loop.
    float tempStartPoint() const { return tempStartPoint_; }
    void setTempStartPoint(float frames);
    float tempEndPoint() const { return tempEndPoint_; }
    void setTempEndPoint(float frames);
    bool loop() const { return loop_; }
    void setLoop(bool loop);
    // Not limited on this path.
    double rate() const { return rate_; }
    void setRate(double rate);
    float volume() const { return volume_; }
    void setVolume(float volume);

    // Called on the render thread.
    const Callback& completionHandler() const { return completionHandler_; }
    void setCompletionHandler(Callback handler);
    const Callback& loopCallback() const { return loopCallback_; }
    void setLoopCallback(Callback callback);
    // Called on the thread that loads.
    const Callback& loadCompletionHandler() const { return loadCompletionHandler_; }
    void setLoadCompletionHandler(Callback handler);

    // `size` counts the samples of both channels.
    void setupAudioFileTable(std::uint32_t size);
    void loadAudioData(const float* data, std::uint32_t size, float sampleRate, std::uint32_t numChannels);
    std::int32_t size() const { return static_cast<std::int32_t>(kernel_.tableSize()); }
    double position() const { return kernel_.position(); }

    void start() override { kernel_.start(); }
    void stop() override { kernel_.stop(); }
    bool isPlaying() const override { return kernel_.isPlaying(); }
    bool isSetUp() const override { return kernel_.isSetUp(); }
    void setShouldBypassEffect(bool bypass) override;
    void destroy() { kernel_.destroy(); }

    void allocateRenderResources() override;
    void deallocateRenderResources() override;
    AUInternalRenderBlock internalRenderBlock() override;

    BRWaveTableDSPKernel& kernel() { return kernel_; }

private:
    BRWaveTableDSPKernel kernel_;
    BufferedBus outputBusBuffer_;
    float startPoint_ = 0, endPoint_ = 1, loopStartPoint_ = 0, loopEndPoint_ = 1;
    float tempStartPoint_ = 0, tempEndPoint_ = 1;
    bool loop_ = false;
    double rate_ = 1;
    float volume_ = 1;
    Callback completionHandler_, loopCallback_, loadCompletionHandler_;
};
