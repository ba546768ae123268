#include "platform/avfoundation/AVAudioOutputNode.hpp"

#include "platform/avfoundation/AVAudioChannelMapping.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/avfoundation/AVAudioRenderPlan.hpp"

std::shared_ptr<AVAudioFormat> AVAudioOutputNode::outputFormat(AVAudioNodeBus) const {
    auto e = engine();
    return e ? e->outputHardwareFormat() : AVAudioFormat::standard(44100, 2);
}

OSStatus AVAudioOutputNode::renderBus(const AVAudioRenderPull& pull, NSUInteger, const AudioTimeStamp&,
                                      AUAudioFrameCount frames, AudioBufferList* out) {
    if (const AudioBufferList* src = pull.source(0)) AVAudioChannelMap(src, out, frames, false);
    else AVAudioSilence(out, frames);
    return noErr;
}
