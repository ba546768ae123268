#pragma once
// The start of the graph: the device's input, or in manual rendering the caller's input block.
// The block is asked for each cycle's frames on the render thread; when it gives no data the
// cycle reads silence and an offline render reports insufficient input. Outside manual rendering
// its format is the device input's, with a channel layout for its channel count.
#include <functional>

#include "platform/avfoundation/AVAudioNode.hpp"

using AVAudioIONodeInputBlock = std::function<const AudioBufferList*(AVAudioFrameCount inNumberOfFrames)>;

class AVAudioInputNode : public AVAudioNode {
public:
    NSUInteger numberOfInputs() const override { return 0; }
    std::shared_ptr<AVAudioFormat> outputFormat(AVAudioNodeBus bus) const override;
    std::shared_ptr<AVAudioFormat> inputFormat(AVAudioNodeBus bus) const override { return outputFormat(bus); }
    // False when the format is not a standard one or the engine is not in manual rendering.
    bool setManualRenderingInputPCMFormat(std::shared_ptr<AVAudioFormat> format, AVAudioIONodeInputBlock block);
    std::string description() const override { return describe("AVAudioInputNode"); }

    OSStatus renderBus(const AVAudioRenderPull& pull, NSUInteger bus, const AudioTimeStamp& ts, AUAudioFrameCount frames,
                       AudioBufferList* out) override;
    // The device's captured input for the cycle being rendered (set by the engine, render thread).
    void setDeviceInput(const AudioBufferList* input) { deviceInput_ = input; }
    // Leaving manual rendering forgets the caller's input (engine, while not rendering).
    void clearManualInput() {
        manualFormat_.reset();
        block_ = nullptr;
    }

private:
    std::shared_ptr<AVAudioFormat> manualFormat_;
    AVAudioIONodeInputBlock block_;
    const AudioBufferList* deviceInput_ = nullptr;
};
