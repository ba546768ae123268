#pragma once
// Fixtures for the tap and tracker tests: a sine source with a level per channel, and an offline
// render of the shared engine that also lets the tap thread and the main queue catch up.
#include <cmath>
#include <memory>
#include <vector>

#include "brindle/testing/BRGraphTesting.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/foundation/RunLoop.hpp"

// Channel c carries amplitude[c] · sin(2π f t); channels past the list are silent.
class BRTapSineSource : public AVAudioNode {
public:
    BRTapSineSource(double frequency, std::vector<float> amplitudes, NSUInteger outputs = 1)
        : frequency_(frequency), amplitudes_(std::move(amplitudes)), outputs_(outputs) {}
    NSUInteger numberOfInputs() const override { return 0; }
    NSUInteger numberOfOutputs() const override { return outputs_; }
    void setAmplitudes(std::vector<float> a) { amplitudes_ = std::move(a); }  // between renders
    OSStatus renderBus(const AVAudioRenderPull&, NSUInteger bus, const AudioTimeStamp& ts, AUAudioFrameCount frames,
                       AudioBufferList* out) override {
        for (UInt32 c = 0; c < out->mNumberBuffers; ++c) {
            auto* data = static_cast<float*>(out->mBuffers[c].mData);
            const float a = c < amplitudes_.size() && bus == 0 ? amplitudes_[c] : 0.0f;
            for (UInt32 i = 0; i < frames; ++i)
                data[i] = a * static_cast<float>(std::sin(2 * M_PI * frequency_ * (ts.mSampleTime + i) / 44100.0));
        }
        return noErr;
    }

private:
    double frequency_;
    std::vector<float> amplitudes_;
    NSUInteger outputs_;
};

class BRTapTest : public BRGraphTest {
protected:
    static std::shared_ptr<BRNode> sine(double frequency, std::vector<float> amplitudes, NSUInteger outputs = 1,
                                        std::shared_ptr<BRTapSineSource>* raw = nullptr) {
        auto node = std::make_shared<BRTapSineSource>(frequency, std::move(amplitudes), outputs);
        if (raw) *raw = node;
        return std::make_shared<BRNode>(node, true);
    }
    // The node becomes the engine's output, rendered offline from then on.
    void play(const std::shared_ptr<BRNode>& node) {
        BRManager::setOutput(node);
        engine_ = BRManager::engine();
        engine_->enableManualRenderingMode(AVAudioEngineManualRenderingMode::offline, BRSettings::audioFormat(), 4096);
        engine_->start();
        buffer_ = AVAudioPCMBuffer::create(engine_->manualRenderingFormat(), 4096);
    }
    // Renders that many frames in cycles of `cycle`, then lets taps and the main queue catch up.
    void render(AVAudioFrameCount frames, AVAudioFrameCount cycle = 512) {
        for (AVAudioFrameCount done = 0; done < frames; done += cycle) engine_->renderOffline(cycle, *buffer_);
        engine_->waitForTapDeliveries();
        RunLoop::main().runUntilIdle();
    }
    float out(std::size_t channel, AVAudioFrameCount frame) const { return buffer_->floatChannelData()[channel][frame]; }

    std::shared_ptr<AVAudioEngine> engine_;
    std::shared_ptr<AVAudioPCMBuffer> buffer_;
};
