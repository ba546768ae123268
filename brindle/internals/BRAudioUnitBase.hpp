#pragma once
// A buffered unit that owns a signal kernel, binds its parameter tree to the kernel by parameter
// address and forwards start, stop, bypass and the kernel's table operations to it.
//
// The kernel comes from the factory hook `initDSPWithSampleRate`. Since C++ constructors do not
// dispatch virtually, the most-derived unit's constructor calls `createKernel()` (which runs the
// hook with the framework format), then builds its parameters and calls `setParameterTree`.
// A unit without a kernel refuses to allocate render resources (-10875).
#include <memory>

#include "brindle/internals/BRDSPBase.hpp"
#include "brindle/internals/BufferedAudioUnit.hpp"

class BRAudioUnitBase : public BufferedAudioUnit {
public:
    explicit BRAudioUnitBase(const AudioComponentDescription& componentDescription,
                             AudioComponentInstantiationOptions options = 0, bool allocateInputBus = true,
                             bool clearOutputBuffer = false);
    ~BRAudioUnitBase() override;

    // The factory hook: the base makes no kernel.
    virtual BRDSPBase* initDSPWithSampleRate(double sampleRate, AVAudioChannelCount channelCount);
    BRDSPBase* kernel() const { return _dsp.get(); }
    void* dsp() const { return _dsp.get(); }

    bool canProcessInPlace() const override { return false; }
    // Stores the tree with the kernel bound: values go to its setParameter (not immediate), reads
    // come from its getParameter, and texts print with "%.2f".
    void setParameterTree(std::shared_ptr<AUParameterTree> tree) override;

    float parameterWithAddress(AUParameterAddress address);
    void setParameterWithAddress(AUParameterAddress address, AUValue value);
    void setParameterImmediatelyWithAddress(AUParameterAddress address, AUValue value);
    void start();
    void stop();
    bool shouldBypassEffect() const override;
    void setShouldBypassEffect(bool bypass) override;
    bool isPlaying() const;
    bool isSetUp() const;
    void clear();
    void initializeConstant(float value);
    void setupWaveform(std::int32_t size);
    void setWaveformValue(float value, std::uint32_t index);
    void setupAudioFileTable(float* data, std::uint32_t size);
    void setPartitionLength(std::int32_t length);
    void initConvolutionEngine();

    void allocateRenderResources() override;
    void deallocateRenderResources() override;
    BRProcessEventsBlock processEventsBlock(const std::shared_ptr<AVAudioFormat>& format) override;

protected:
    // Runs the factory hook with the framework format and keeps the kernel.
    void createKernel();

    std::unique_ptr<BRDSPBase> _dsp;
};
