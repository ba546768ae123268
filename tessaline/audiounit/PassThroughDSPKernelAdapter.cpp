/*
 * Joins a pass-through kernel to its two busses and hands out a render block that pulls the input,
 * lends the host its memory when the host brought none, and runs the kernel. Frame limit and bus
 * formats are to be settled before allocateRenderResources, which sizes the input buffers and
 * rereads the output format.
 */
#include "tessaline/audiounit/PassThroughDSPKernelAdapter.hpp"

#include "platform/audiotoolbox/CoreAudioTypes.hpp"
#include "platform/foundation/NSError.hpp"

PassThroughDSPKernelAdapter::PassThroughDSPKernelAdapter() {
    auto format = AVAudioFormat::standard(44100, 2);
    _kernel.chanCount = static_cast<std::int32_t>(format->channelCount());
    _kernel.sampleRate = static_cast<float>(format->sampleRate());
    _inputBus.init(format, 8);
    try {
        _outputBus = AUAudioUnitBus::create(format);
        _outputBus->setMaximumChannelCount(8);
    } catch (const NSError&) {
        _outputBus = nullptr;
    }
}

// No value is stored, so a parameter set here still reads back as 0.
void PassThroughDSPKernelAdapter::setParameter(const AUParameter& parameter, AUValue) { (void)parameter.address(); }

AUValue PassThroughDSPKernelAdapter::valueForParameter(const AUParameter& parameter) const {
    (void)parameter.address();
    return 0.0f;
}

void PassThroughDSPKernelAdapter::allocateRenderResources() {
    _inputBus.allocateRenderResources(_kernel.maxFramesToRender);
    if (_outputBus) {
        // The output format may have changed since construction, so both values are read again;
        // without an output bus the constructor's values stand.
        _kernel.chanCount = static_cast<std::int32_t>(_outputBus->format()->channelCount());
        _kernel.sampleRate = static_cast<float>(_outputBus->format()->sampleRate());
    }
}

void PassThroughDSPKernelAdapter::deallocateRenderResources() { _inputBus.deallocateRenderResources(); }

AUInternalRenderBlock PassThroughDSPKernelAdapter::internalRenderBlock() {
    PassThroughDSPKernel* kernel = &_kernel;
    BufferedBus* input = &_inputBus;
    return [kernel, input](AudioUnitRenderActionFlags*, const AudioTimeStamp* timestamp, AUAudioFrameCount frameCount,
                           NSInteger, AudioBufferList* outputData, const AURenderEvent* events,
                           const AURenderPullInputBlock& pullInputBlock) -> AUAudioUnitStatus {
        // Checked before the pull, so a refused call touches neither the input nor the host's
        // buffers.
        if (frameCount > kernel->maxFramesToRender) return kAudioUnitErr_TooManyFramesToProcess;
        AudioUnitRenderActionFlags pullFlags = 0;
        const AUAudioUnitStatus status = input->pullInput(&pullFlags, timestamp, frameCount, 0, pullInputBlock);
        if (status != noErr) return status;
        const AudioBufferList* in = input->mutableAudioBufferList;
        // Null data in the first buffer means the host leaves the memory to the unit. The outputs
        // are pointed at the pulled input, and the kernel then finds in and out equal and skips
        // the copy.
        if (outputData && outputData->mNumberBuffers > 0 && !outputData->mBuffers[0].mData) {
            const UInt32 count = std::min(outputData->mNumberBuffers, in->mNumberBuffers);
            for (UInt32 i = 0; i < count; ++i) outputData->mBuffers[i].mData = in->mBuffers[i].mData;
        }
        kernel->setBuffers(in, outputData);
        kernel->processWithEvents(timestamp, frameCount, events);
        return noErr;
    };
}
