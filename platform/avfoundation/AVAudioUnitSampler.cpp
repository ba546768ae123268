#include "platform/avfoundation/AVAudioUnitSampler.hpp"

#include "platform/avfoundation/AVAudioChannelMapping.hpp"

OSStatus AVAudioUnitSampler::renderBus(const AVAudioRenderPull&, NSUInteger, const AudioTimeStamp&,
                                       AUAudioFrameCount frames, AudioBufferList* out) {
    AVAudioSilence(out, frames);
    return noErr;
}
