#pragma once
// The end of the graph. Its output format is the device's, or the manual-rendering format; its
// one input is mapped onto it by the engine's channel mapping. Connecting to its bus 0 replaces
// the source there.
#include "platform/avfoundation/AVAudioNode.hpp"

class AVAudioOutputNode : public AVAudioNode {
public:
    NSUInteger numberOfOutputs() const override { return 1; }
    std::shared_ptr<AVAudioFormat> outputFormat(AVAudioNodeBus bus) const override;
    std::string description() const override { return describe("AVAudioOutputNode"); }
    OSStatus renderBus(const AVAudioRenderPull& pull, NSUInteger bus, const AudioTimeStamp& ts, AUAudioFrameCount frames,
                       AudioBufferList* out) override;
};
