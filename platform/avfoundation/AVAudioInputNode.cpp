/*
 * Feeds the graph from one of two sources, the caller's block or the buffer the engine sets for
 * the cycle, and reports the format that goes with it. Setting a manual format stores it with its
 * block and then tells the engine that the graph changed; rendering looks for the block first.
 */
#include "platform/avfoundation/AVAudioInputNode.hpp"

#include "platform/avfoundation/AVAudioChannelMapping.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/avfoundation/AVAudioRenderPlan.hpp"

std::shared_ptr<AVAudioFormat> AVAudioInputNode::outputFormat(AVAudioNodeBus) const {
    auto e = engine();
    if (e && e->isInManualRenderingMode()) return manualFormat_ ? manualFormat_ : e->manualRenderingFormat();
    auto device = e ? e->inputHardwareFormat() : AVAudioFormat::standard(44100, 2);
    // The device's input carries its layout.
    if (device && !device->channelLayout())
        if (auto withLayout = AVAudioFormat::make(device->commonFormat(), device->sampleRate(), device->isInterleaved(),
                                                  AVAudioChannelLayout::forChannelCount(device->channelCount())))
            return withLayout;
    return device;
}

bool AVAudioInputNode::setManualRenderingInputPCMFormat(std::shared_ptr<AVAudioFormat> format,
                                                        AVAudioIONodeInputBlock block) {
    auto e = engine();
    // A refusal leaves the earlier format and block in place.
    if (!e || !e->isInManualRenderingMode() || !format || !format->isStandard()) return false;
    manualFormat_ = std::move(format);
    block_ = std::move(block);
    e->graphChanged();
    return true;
}

OSStatus AVAudioInputNode::renderBus(const AVAudioRenderPull& pull, NSUInteger, const AudioTimeStamp&,
                                     AUAudioFrameCount frames, AudioBufferList* out) {
    const AudioBufferList* in = nullptr;
    // A stored block wins over device input. Only its null result flags insufficient input; a null
    // device buffer just reads as silence.
    if (block_) {
        in = block_(frames);
        if (!in) pull.context().insufficientInput = true;
    } else {
        in = deviceInput_;
    }
    if (in) AVAudioChannelMap(in, out, frames, false);
    else AVAudioSilence(out, frames);
    return noErr;
}
