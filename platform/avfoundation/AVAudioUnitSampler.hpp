#pragma once
// The platform's sampler unit as a node: a source with no inputs. Without loaded instruments it
// renders silence, which is all the engine holder needs of it (a temporary, silent input for a
// mixer that has none).
#include "platform/avfoundation/AVAudioNode.hpp"

class AVAudioUnitSampler : public AVAudioNode {
public:
    NSUInteger numberOfInputs() const override { return 0; }
    std::string description() const override { return describe("AVAudioUnitSampler"); }
    OSStatus renderBus(const AVAudioRenderPull& pull, NSUInteger bus, const AudioTimeStamp& ts,
                       AUAudioFrameCount frames, AudioBufferList* out) override;
};
