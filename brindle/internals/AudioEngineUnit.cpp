/*
 * Runs an AVAudioEngine inside an audio unit: the unit's render call drives the engine in realtime
 * manual rendering mode, and the engine pulls its input from the buffer list of that same call.
 * The format is set when the unit is constructed and again when resources are allocated, before
 * the engine starts.
 */
#include "brindle/internals/AudioEngineUnit.hpp"

#include "platform/avfoundation/AVAudioInputNode.hpp"

AudioEngineUnit::AudioEngineUnit(const AudioComponentDescription& desc, AudioComponentInstantiationOptions options)
    : BufferedAudioUnit(desc, options), _audioEngine(std::make_shared<AVAudioEngine>()) {
    setIOFormat(AVAudioFormat::standard(44100, 2), nullptr);
}

bool AudioEngineUnit::setIOFormat(const std::shared_ptr<AVAudioFormat>& format, std::optional<NSError>* error) {
    try {
        _audioEngine->enableManualRenderingMode(AVAudioEngineManualRenderingMode::realtime, format,
                                                maximumFramesToRender());
    } catch (const NSError& e) {
        if (error) *error = e;
        return false;
    }
    if (shouldAllocateInputBus()) {
        // The engine calls this block for its input while it renders; it returns the pointer that
        // processEventsBlock has just stored.
        const bool ok = _audioEngine->inputNode()->setManualRenderingInputPCMFormat(
            format, [this](AVAudioFrameCount) { return inputNodeBufferlist.load(std::memory_order_relaxed); });
        if (!ok) {
            if (error)
                *error = NSError(ErrorDomain, 0, {{NSLocalizedDescriptionKey, std::string("setManualRenderingInputPCMFormat fail")}});
            return false;
        }
    }
    return true;
}

void AudioEngineUnit::allocateRenderResources() {
    BufferedAudioUnit::allocateRenderResources();
    std::optional<NSError> error;
    // The bus format may have changed since construction, so the engine takes over that of output
    // bus 0 before it starts.
    if (!setIOFormat((*outputBusses())[0]->format(), &error)) {
        // The base class has already allocated by now, so the flag is taken back before the error
        // leaves.
        setRenderResourcesAllocated(false);
        throw *error;
    }
    try {
        _audioEngine->start();
    } catch (const NSError&) {
        setRenderResourcesAllocated(false);
        throw;
    }
}

void AudioEngineUnit::deallocateRenderResources() {
    _audioEngine->stop();
    _audioEngine->disableManualRenderingMode();
    BufferedAudioUnit::deallocateRenderResources();
}

BRProcessEventsBlock AudioEngineUnit::processEventsBlock(const std::shared_ptr<AVAudioFormat>& format) {
    AVAudioEngineManualRenderingBlock renderBlock = _audioEngine->manualRenderingBlock();
    BRProcessEventsBlock fallback = BufferedAudioUnit::processEventsBlock(format);
    return [this, renderBlock, fallback](const AudioBufferList* in, AudioBufferList* out, const AudioTimeStamp* ts,
                                         AUAudioFrameCount frames, const AURenderEvent* events) {
        // Has to come before renderBlock, whose input callback reads this pointer; otherwise the
        // engine would get the buffers of the previous call.
        inputNodeBufferlist.store(in, std::memory_order_relaxed);
        OSStatus status = noErr;
        // The base class's block takes over when there is no engine block or it reports anything
        // but success.
        if (!renderBlock || renderBlock(frames, out, &status) != AVAudioEngineManualRenderingStatus::success)
            fallback(in, out, ts, frames, events);
    };
}
