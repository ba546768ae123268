#pragma once
// The summing node. Decided here for this platform:
// - Each connected input is mapped to the output's channel count by the engine's channel mapping
//   (AVAudioChannelMapping.hpp) and summed; nothing is clipped.
// - `outputVolume` (linear, 0 and up) scales the sum.
// - `pan` (-1 left … 1 right, clamped) is applied to the mixer's own output with a balance law:
//   centred both channels pass at unity; panning right scales the left channel by 1 - pan, panning
//   left scales the right channel by 1 + pan. It acts on stereo outputs only.
// - Input buses grow as connections ask for them (up to 1024); a new mixer has one.
//   `nextAvailableInputBus` is the lowest bus without a connection.
// - No sample-rate conversion: inputs are read at the output's rate.
#include <atomic>

#include "platform/avfoundation/AVAudioNode.hpp"

class AVAudioMixerNode : public AVAudioNode {
public:
    static constexpr NSUInteger kMaximumInputs = 1024;

    float outputVolume() const { return volume_.load(std::memory_order_relaxed); }
    void setOutputVolume(float v) { volume_.store(v > 0 ? v : 0.0f, std::memory_order_relaxed); }
    float pan() const { return pan_.load(std::memory_order_relaxed); }
    void setPan(float p) { pan_.store(p < -1 ? -1.0f : (p > 1 ? 1.0f : p), std::memory_order_relaxed); }

    NSUInteger numberOfInputs() const override { return inputs_.load(std::memory_order_relaxed); }
    AVAudioNodeBus nextAvailableInputBus() const;
    std::string description() const override { return describe("AVAudioMixerNode"); }

    OSStatus renderBus(const AVAudioRenderPull& pull, NSUInteger bus, const AudioTimeStamp& ts, AUAudioFrameCount frames,
                       AudioBufferList* out) override;

protected:
    void setInputFormat(AVAudioNodeBus bus, std::shared_ptr<AVAudioFormat> format) override;

private:
    std::atomic<float> volume_{1.0f};
    std::atomic<float> pan_{0.0f};
    std::atomic<NSUInteger> inputs_{1};
};
