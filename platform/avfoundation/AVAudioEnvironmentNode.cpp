/*
 * Renders the input as a point source heard from a movable listener. Each render call reads the
 * listener's coordinates from atomics, so the setter needs no lock, turns them into two gains and
 * hands those to the channel mapping.
 */
#include "platform/avfoundation/AVAudioEnvironmentNode.hpp"

#include <algorithm>
#include <cmath>

#include "platform/avfoundation/AVAudioChannelMapping.hpp"
#include "platform/avfoundation/AVAudioRenderPlan.hpp"

AVAudio3DPoint AVAudioEnvironmentNode::listenerPosition() const {
    return {x_.load(std::memory_order_relaxed), y_.load(std::memory_order_relaxed), z_.load(std::memory_order_relaxed)};
}

void AVAudioEnvironmentNode::setListenerPosition(AVAudio3DPoint p) {
    x_.store(p.x, std::memory_order_relaxed);
    y_.store(p.y, std::memory_order_relaxed);
    z_.store(p.z, std::memory_order_relaxed);
}

void AVAudioEnvironmentNode::gainsFor(AVAudio3DPoint listener, float& left, float& right) {
    // The source, seen from the listener.
    const double dx = -listener.x, dy = -listener.y, dz = -listener.z;
    const double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Holding the level at 1 up to distance 1 also avoids dividing by zero when the listener is at
    // the origin.
    const double level = distance > 1.0 ? 1.0 / distance : 1.0;
    const double horizontal = std::sqrt(dx * dx + dz * dz);
    // With the listener at the origin or straight above or below it there is no azimuth, so the
    // pan stays centred.
    const double pan = horizontal > 0 ? std::clamp(dx / horizontal, -1.0, 1.0) : 0.0;
    // Maps pan -1..1 to 0..pi/2. A listener at (-2, 0, 0) gives level 0.5, pan 1 and angle pi/2:
    // left about 0, right 0.5.
    const double angle = (pan + 1.0) * M_PI / 4.0;
    left = static_cast<float>(level * std::cos(angle));
    right = static_cast<float>(level * std::sin(angle));
}

OSStatus AVAudioEnvironmentNode::renderBus(const AVAudioRenderPull& pull, NSUInteger, const AudioTimeStamp&,
                                           AUAudioFrameCount frames, AudioBufferList* out) {
    // Comes before the early return, so a missing source yields silence with noErr.
    AVAudioSilence(out, frames);
    const AudioBufferList* src = pull.source(0);
    if (!src || src->mNumberBuffers == 0) return noErr;
    float left = 1, right = 1;
    gainsFor(listenerPosition(), left, right);
    if (out->mNumberBuffers == 2) {
        const float gains[2] = {left, right};
        AVAudioChannelMap(src, out, frames, true, gains);
    } else {
        // The distance alone: the equal-power pair sums back to the level in power.
        AVAudioChannelMap(src, out, frames, true, nullptr, std::sqrt(left * left + right * right));
    }
    return noErr;
}
