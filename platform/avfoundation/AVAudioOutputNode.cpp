/*
 * Ends the render graph by passing its single input to the caller's buffer list, by pointer when
 * the buffer counts match, through the channel mapping when they differ, and as silence when there
 * is no source.
 */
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
    const AudioBufferList* src = pull.source(0);
    // After this branch the out list points into the source's memory, so the caller must read the
    // samples through out's mData and not through the pointers it passed in.
    if (src && src->mNumberBuffers == out->mNumberBuffers) {  // hands the source's memory on: no copy
        for (UInt32 c = 0; c < out->mNumberBuffers; ++c) out->mBuffers[c].mData = src->mBuffers[c].mData;
    } else if (src) {
        AVAudioChannelMap(src, out, frames, false);
    } else {
        AVAudioSilence(out, frames);
    }
    return noErr;
}
