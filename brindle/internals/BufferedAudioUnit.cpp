/*
 * Gives an audio unit its buses, its sample memory and the render path that joins them. The
 * constructor makes the bus arrays. allocateRenderResources checks their formats, sizes the memory
 * and fetches the process-events block, so it has to succeed before render can do useful work.
 * Each cycle then runs render: check the sizes, pull the input, give the output list memory where
 * it has none, clear if asked, and call the block. deallocateRenderResources drops the memory and
 * sets the capacity to zero, and render tests that capacity first.
 */
#include "brindle/internals/BufferedAudioUnit.hpp"

#include <cxxabi.h>

#include <cstring>
#include <typeinfo>

#include "brindle/internals/BRLog.hpp"
#include "brindle/internals/BRSettings.hpp"

namespace {

// A format the platform refuses becomes a null bus instead of an exception, so construction goes
// on; allocateRenderResources tests for the null.
std::shared_ptr<AUAudioUnitBus> busIn(const std::shared_ptr<AVAudioFormat>& format) {
    try {
        return AUAudioUnitBus::create(format);
    } catch (const NSError&) {
        return nullptr;
    }
}

// A null bus yields an empty list, so a bus array is never built around a null entry.
std::vector<std::shared_ptr<AUAudioUnitBus>> onlyBus(std::shared_ptr<AUAudioUnitBus> bus) {
    if (!bus) return {};
    return {std::move(bus)};
}

// The demangled name is malloc'd by the runtime, so it is copied into the string before being
// freed. If demangling fails, the raw type name is used; freeing null is harmless.
std::string classNameOf(const std::type_info& type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string result = status == 0 && name ? name : type.name();
    std::free(name);
    return result;
}

}  // namespace

BufferedAudioUnit::BufferedAudioUnit(const AudioComponentDescription& desc, AudioComponentInstantiationOptions options,
                                     bool allocateInputBus, bool clearOutputBuffer)
    : AUAudioUnit(desc, options), _shouldClearOutputBuffer(clearOutputBuffer), allocateInputBus_(allocateInputBus) {
    auto format = BRSettings::audioFormat();
    if (allocateInputBus_)
        _inputBusArray = std::make_shared<AUAudioUnitBusArray>(this, AUAudioUnitBusType::Input, onlyBus(busIn(format)));
    _outputBusArray = std::make_shared<AUAudioUnitBusArray>(this, AUAudioUnitBusType::Output, onlyBus(busIn(format)));
}

BufferedAudioUnit::~BufferedAudioUnit() = default;

// A unit built without an input bus has no array of its own and answers with the base class's.
std::shared_ptr<AUAudioUnitBusArray> BufferedAudioUnit::inputBusses() {
    return _inputBusArray ? _inputBusArray : AUAudioUnit::inputBusses();
}

std::shared_ptr<AUAudioUnitBusArray> BufferedAudioUnit::outputBusses() { return _outputBusArray; }

void BufferedAudioUnit::allocateRenderResources() {
    AUAudioUnit::allocateRenderResources();
    auto outBus = (*_outputBusArray)[0];
    auto outFormat = outBus ? outBus->format() : nullptr;
    auto inBus = _inputBusArray ? (*_inputBusArray)[0] : nullptr;
    // Without an input bus only the output format has to exist; with one, both formats must agree,
    // as the same channel and frame layout serves both buffers.
    if (!outFormat || (inBus && !sameFormat(inBus->format(), outFormat))) {
        BRLog(classNameOf(typeid(*this)) + " input format must match output format");
        // The base class has already allocated by now, so the flag is cleared before the throw.
        setRenderResourcesAllocated(false);
        throw NSError(NSOSStatusErrorDomain, kAudioUnitErr_FormatNotSupported);
    }
    // A repeated allocation replaces the earlier memory rather than leaking it.
    memoryChannels_ = outFormat->channelCount();
    memoryFrames_ = maximumFramesToRender();
    // One zeroed block holds all channels: 2 channels of 512 frames take 1024 floats. The product
    // is widened first so that it is not computed in 32 bits.
    const std::size_t floats = static_cast<std::size_t>(memoryChannels_) * memoryFrames_;
    _inputBuffer.reset(inBus ? new float[floats]() : nullptr);
    // Separate output memory is left out only when the unit works in place and has an input, so at
    // least one of the two buffers exists after this line.
    _ouputBuffer.reset(!canProcessInPlace() || !inBus ? new float[floats]() : nullptr);
    _processEventsBlock = processEventsBlock(outFormat);
}

void BufferedAudioUnit::deallocateRenderResources() {
    _inputBuffer.reset();
    _ouputBuffer.reset();
    // With zero capacity, a later cycle that asks for any frames is refused before it reaches the
    // freed memory.
    memoryChannels_ = 0;
    memoryFrames_ = 0;
    AUAudioUnit::deallocateRenderResources();
}

// Works channel by channel. With one input buffer and two output buffers, the first is copied and
// the second is zeroed; a null input list silences every output that has memory.
void BufferedAudioUnit::copyInputOrSilence(const AudioBufferList* in, AudioBufferList* out) {
    for (UInt32 i = 0; i < out->mNumberBuffers; ++i) {
        AudioBuffer& o = out->mBuffers[i];
        if (!o.mData) continue;
        if (in && i < in->mNumberBuffers && in->mBuffers[i].mData) {
            const UInt32 bytes = std::min(in->mBuffers[i].mDataByteSize, o.mDataByteSize);
            // In-place buffers are already the same memory and need no copy; memmove also allows
            // for partial overlap.
            if (in->mBuffers[i].mData != o.mData) std::memmove(o.mData, in->mBuffers[i].mData, bytes);
        } else {
            std::memset(o.mData, 0, o.mDataByteSize);
        }
    }
}

BRProcessEventsBlock BufferedAudioUnit::processEventsBlock(const std::shared_ptr<AVAudioFormat>&) {
    return [](const AudioBufferList* in, AudioBufferList* out, const AudioTimeStamp*, AUAudioFrameCount,
              const AURenderEvent*) { copyInputOrSilence(in, out); };
}

AUInternalRenderBlock BufferedAudioUnit::internalRenderBlock() {
    // The block holds a plain pointer to the unit, so it must not outlive it. Memory and the
    // process-events block are looked up on each call, so it may be fetched before allocation.
    return [this](AudioUnitRenderActionFlags* flags, const AudioTimeStamp* ts, AUAudioFrameCount frames, NSInteger,
                  AudioBufferList* out, const AURenderEvent* events, const AURenderPullInputBlock& pull) {
        return render(flags, ts, frames, out, events, pull);
    };
}

AUAudioUnitStatus BufferedAudioUnit::render(AudioUnitRenderActionFlags*, const AudioTimeStamp* timestamp,
                                            AUAudioFrameCount frameCount, AudioBufferList* outputData,
                                            const AURenderEvent* events, const AURenderPullInputBlock& pullInputBlock) {
    if (!outputData || !timestamp) return kAudio_ParamError;
    if (frameCount > memoryFrames_) return kAudioUnitErr_TooManyFramesToProcess;
    const UInt32 channelCount = outputData->mNumberBuffers;
    // The first limit protects the fixed list storage below, the second the sample memory.
    if (channelCount > kMaxChannelCount || channelCount > memoryChannels_) return kAudioUnitErr_FormatNotSupported;
    if (!_processEventsBlock) return kAudioUnitErr_Uninitialized;

    // Channels are packed by the cycle's frame count, so input buffer i and an in-place output
    // buffer i are the same memory.
    const UInt32 bytes = frameCount * static_cast<UInt32>(sizeof(float));
    // The list lives on the stack, so building it takes no heap memory on the render thread.
    alignas(AudioBufferList) unsigned char inStorage[sizeof(AudioBufferList) + kMaxChannelCount * sizeof(AudioBuffer)];
    AudioBufferList* inputData = nullptr;
    // Input memory exists exactly when allocation found an input bus. With 256 frames, channel 1
    // starts at float 256, even if the memory was sized for 512.
    if (_inputBuffer) {
        if (!pullInputBlock) return kAudioUnitErr_NoConnection;
        inputData = reinterpret_cast<AudioBufferList*>(inStorage);
        inputData->mNumberBuffers = channelCount;
        for (UInt32 i = 0; i < channelCount; ++i)
            inputData->mBuffers[i] = {1, bytes, _inputBuffer.get() + static_cast<std::size_t>(i) * frameCount};
        AudioUnitRenderActionFlags pullFlags = 0;
        const AUAudioUnitStatus status = pullInputBlock(&pullFlags, timestamp, frameCount, 0, inputData);
        if (status != noErr) return status;
    }
    // A null first pointer means the host wants the unit's memory, and every channel is then
    // pointed into it. Without separate output memory that is the input just pulled.
    if (channelCount > 0 && !outputData->mBuffers[0].mData) {
        float* memory = _ouputBuffer ? _ouputBuffer.get() : _inputBuffer.get();
        for (UInt32 i = 0; i < channelCount; ++i) {
            outputData->mBuffers[i].mData = memory + static_cast<std::size_t>(i) * frameCount;
            outputData->mBuffers[i].mDataByteSize = bytes;
        }
    }
    // This has to follow the step above, which may only now have given the buffers memory, and
    // precede the block that writes the output.
    if (_shouldClearOutputBuffer)
        for (UInt32 i = 0; i < channelCount; ++i)
            if (outputData->mBuffers[i].mData)
                std::memset(outputData->mBuffers[i].mData, 0, outputData->mBuffers[i].mDataByteSize);
    _processEventsBlock(inputData, outputData, timestamp, frameCount, events);
    return noErr;
}
