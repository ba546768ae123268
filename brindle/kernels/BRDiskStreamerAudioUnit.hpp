#pragma once
// The disk streamer's unit: the kernel inside, one output bus with its own memory (at most 2
// channels), and a tree of five parameters of which only "volume" (0…10) acts. Point, loop, rate
// and volume setters write through to the kernel at once; each getter returns the value last
// given (the volume as limited). Once render resources are allocated, tree changes reach the
// kernel as ramps.
#include <cstdint>
#include <functional>

#include "brindle/internals/BRAudioUnit.hpp"
#include "brindle/internals/BufferedBus.hpp"
#include "brindle/kernels/BRDiskStreamerDSPKernel.hpp"

class BRDiskStreamerAudioUnit : public BRAudioUnit {
public:
    using Callback = std::function<void()>;

    explicit BRDiskStreamerAudioUnit(const AudioComponentDescription& componentDescription,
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
    double getRate() const { return kernel_.rate(); }
    void setRate(double rate) { kernel_.setRate(rate); }
    float volume() const { return volume_; }
    void setVolume(float volume);

    // Called on the render thread.
    const Callback& completionHandler() const { return completionHandler_; }
    void setCompletionHandler(Callback handler);
    const Callback& loopCallback() const { return loopCallback_; }
    void setLoopCallback(Callback callback);
    // Called inside `loadFile` on its thread.
    const Callback& loadCompletionHandler() const { return loadCompletionHandler_; }
    void setLoadCompletionHandler(Callback handler);

    // A WAV file's path; false when the file is refused (it cannot be opened as WAV, or has no
    // channels), which leaves the loaded file in place.
    bool loadFile(const char* path) { return kernel_.loadFile(path); }
    // Frames per channel of the loaded file (2 before any load).
    std::int32_t size() const;
    double position() const { return kernel_.position(); }
    // Back to the current start point (the end point while the rate is negative).
    void rewind() { kernel_.rewind(); }
    // A frame of the file, held inside it.
    void seekTo(double frames) { kernel_.seekTo(frames); }

    void start() override { kernel_.start(); }
    void stop() override { kernel_.stop(); }
    bool isPlaying() const override { return kernel_.isPlaying(); }
    bool isSetUp() const override { return kernel_.isSetUp(); }
    void setShouldBypassEffect(bool bypass) override;

    void allocateRenderResources() override;
    void deallocateRenderResources() override;
    AUInternalRenderBlock internalRenderBlock() override;

    BRDiskStreamerDSPKernel& kernel() { return kernel_; }

private:
    BRDiskStreamerDSPKernel kernel_;
    BufferedBus outputBusBuffer_;
    float startPoint_ = 0, endPoint_ = 1, loopStartPoint_ = 0, loopEndPoint_ = 1;
    float tempStartPoint_ = 0, tempEndPoint_ = 1;
    bool loop_ = false;
    float volume_ = 1;
    Callback completionHandler_, loopCallback_, loadCompletionHandler_;
};
