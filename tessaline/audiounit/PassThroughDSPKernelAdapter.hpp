#pragma once
// A generic pass-through effect an audio-unit class can own and delegate to: its busses, render
// resources and render block. The kernel copies input to output and ignores every event.
#include <memory>

#include "brindle/internals/BufferedBus.hpp"
#include "platform/audiotoolbox/AUAudioUnitBus.hpp"
#include "platform/audiotoolbox/AUParameter.hpp"
#include "platform/audiotoolbox/AURenderEvent.hpp"
#include "tessaline/audiounit/PassThroughDSPKernel.hpp"

class PassThroughDSPKernelAdapter {
public:
    // 44100 Hz stereo busses of up to 8 channels; a bus that cannot be made stays null.
    PassThroughDSPKernelAdapter();
    PassThroughDSPKernelAdapter(const PassThroughDSPKernelAdapter&) = delete;
    PassThroughDSPKernelAdapter& operator=(const PassThroughDSPKernelAdapter&) = delete;

    std::shared_ptr<AUAudioUnitBus> inputBus() const { return _inputBus.bus; }
    std::shared_ptr<AUAudioUnitBus> outputBus() const { return _outputBus; }
    AUAudioFrameCount maximumFramesToRender() const { return _kernel.maxFramesToRender; }
    void setMaximumFramesToRender(AUAudioFrameCount frames) { _kernel.maxFramesToRender = frames; }
    bool shouldBypassEffect() const { return _kernel.bypassed; }
    void setShouldBypassEffect(bool bypass) { _kernel.bypassed = bypass; }

    void setParameter(const AUParameter& parameter, AUValue value);
    AUValue valueForParameter(const AUParameter& parameter) const;

    void allocateRenderResources();
    void deallocateRenderResources();
    // Refers to this adapter's kernel and input bus; valid while the adapter lives.
    AUInternalRenderBlock internalRenderBlock();

    const PassThroughDSPKernel& kernel() const { return _kernel; }

private:
    PassThroughDSPKernel _kernel;
    BufferedBus _inputBus;
    std::shared_ptr<AUAudioUnitBus> _outputBus;
};
