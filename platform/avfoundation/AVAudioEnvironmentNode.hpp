#pragma once
// The 3D mixing node: its sources play from the environment's origin and are heard by a listener
// at `listenerPosition` (listener facing -z, +x to its right, +y up). Decided here where the
// platform leaves it open:
// - Every input is mixed to mono (the engine's channel mapping) and placed at the origin.
// - Level falls with the inverse distance beyond 1 unit (1/d, unity within 1).
// - Direction is an equal-power pan by the sine of the azimuth (hard right at +x, centred ahead
//   or behind, each channel at 0.707 there); elevation only changes the distance.
// - Stereo outputs get the two panned channels; other channel counts get the attenuated mono.
// The listener starts at the origin.
#include <atomic>

#include "platform/avfoundation/AVAudioNode.hpp"

struct AVAudio3DPoint {
    float x = 0, y = 0, z = 0;
    friend bool operator==(const AVAudio3DPoint&, const AVAudio3DPoint&) = default;
};

class AVAudioEnvironmentNode : public AVAudioNode {
public:
    AVAudio3DPoint listenerPosition() const;
    void setListenerPosition(AVAudio3DPoint position);
    std::string description() const override { return describe("AVAudioEnvironmentNode"); }

    OSStatus renderBus(const AVAudioRenderPull& pull, NSUInteger bus, const AudioTimeStamp& ts,
                       AUAudioFrameCount frames, AudioBufferList* out) override;
    // The gains of the left and right channels for a source at the origin.
    static void gainsFor(AVAudio3DPoint listener, float& left, float& right);

private:
    std::atomic<float> x_{0}, y_{0}, z_{0};
};
