#include "platform/avfoundation/AVAudioMixerNode.hpp"

#include "platform/avfoundation/AVAudioChannelMapping.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/avfoundation/AVAudioRenderPlan.hpp"
#include "platform/foundation/NSException.hpp"

AVAudioNodeBus AVAudioMixerNode::nextAvailableInputBus() const {
    auto e = engine();
    NSUInteger n = numberOfInputs();
    if (!e) return 0;
    for (NSUInteger b = 0; b < n; ++b)
        if (!e->inputConnectionPoint(std::const_pointer_cast<AVAudioNode>(shared_from_this()), b)) return b;
    return n;
}

void AVAudioMixerNode::setInputFormat(AVAudioNodeBus bus, std::shared_ptr<AVAudioFormat> format) {
    if (bus >= kMaximumInputs) NSException::raise(NSInvalidArgumentException, "mixer input bus out of range");
    AVAudioNode::setInputFormat(bus, std::move(format));
    if (bus >= inputs_.load()) inputs_.store(bus + 1);
}

OSStatus AVAudioMixerNode::renderBus(const AVAudioRenderPull& pull, NSUInteger, const AudioTimeStamp&,
                                     AUAudioFrameCount frames, AudioBufferList* out) {
    AVAudioSilence(out, frames);
    const NSUInteger n = numberOfInputs();
    const float volume = outputVolume();
    const float p = pan();
    float gains[2] = {volume, volume};
    const bool stereo = out->mNumberBuffers == 2;
    if (stereo) {
        if (p > 0) gains[0] *= 1.0f - p;
        if (p < 0) gains[1] *= 1.0f + p;
    }
    // Per-channel gains for the stereo case; a plain volume otherwise.
    float flat[16];
    const float* g = gains;
    if (!stereo) {
        for (int c = 0; c < 16; ++c) flat[c] = volume;
        g = out->mNumberBuffers <= 16 ? flat : nullptr;
    }
    for (NSUInteger b = 0; b < n; ++b)
        if (const AudioBufferList* src = pull.source(b)) AVAudioChannelMap(src, out, frames, true, g);
    return noErr;
}
