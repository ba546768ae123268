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
// - An input at another sample rate than the output is converted (AVAudioRateConverter): the
//   engine renders the subgraph behind that bus in cycles of its own, in fixed chunks at the
//   input's rate, ahead of the mixer by the converter's look-ahead. Its sample times count the
//   input's frames. Converters are made when the engine compiles the graph and kept while the
//   bus's rates and channels stay; a reconnection at other rates starts a new stream.
// - A source that fans out to a converting bus and to a bus at the graph's own rate renders in
//   the cycles of both, so it advances twice as often as either expects: give each rate its own
//   source (a stateless node such as a mixer in front of each is enough).
#include <atomic>
#include <memory>
#include <vector>

#include "platform/avfoundation/AVAudioNode.hpp"
#include "platform/avfoundation/AVAudioRateConverter.hpp"
#include "platform/avfoundation/AVAudioRenderHandoff.hpp"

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

    // Whether input `bus` is converted in the graph as compiled last.
    bool convertsInput(AVAudioNodeBus bus) const;

protected:
    void setInputFormat(AVAudioNodeBus bus, std::shared_ptr<AVAudioFormat> format) override;
    void prepareForRendering(AUAudioFrameCount maxFrames, bool offline) override;

private:
    struct BusConverter {
        std::shared_ptr<AVAudioRateConverter> converter;
        std::vector<std::vector<float>> out;
        std::vector<float*> outPointers;
        AudioBufferListPtr outList, inList;
        double inputTime = 0;
        bool started = false;
    };
    struct Converters {
        std::vector<std::shared_ptr<BusConverter>> byBus;
        std::size_t used = 0;  // one past the last bus with a converter
    };
    std::vector<std::shared_ptr<BusConverter>> converters_;  // control side
    AVAudioRenderHandoff<Converters> published_;
    // Whether any input converts: without one a cycle leaves the handoff, whose entry is a full
    // barrier, alone. Set after converters are published and cleared before they go.
    std::atomic<bool> converting_{false};

    std::atomic<float> volume_{1.0f};
    std::atomic<float> pan_{0.0f};
    std::atomic<NSUInteger> inputs_{1};
};
