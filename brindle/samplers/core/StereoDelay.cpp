#include "brindle/samplers/core/StereoDelay.hpp"

namespace BrindleCore {

void StereoDelay::init(double sampleRate, double maxDelayMs) {
    left_.init(sampleRate, maxDelayMs);
    right_.init(sampleRate, maxDelayMs);
    applyFeedback();
}

void StereoDelay::deinit() {
    left_.deinit();
    right_.deinit();
}

void StereoDelay::clear() {
    left_.clear();
    right_.clear();
}

void StereoDelay::setDelayMs(double ms) {
    left_.setDelayMs(ms);
    right_.setDelayMs(ms);
}

void StereoDelay::setFeedback(float fraction) {
    feedback_ = fraction;
    applyFeedback();
}

void StereoDelay::setPingPongMode(bool on) {
    pingPong_ = on;
    applyFeedback();
}

// In ping-pong mode the feedback is applied once per pass through both lines, in render.
void StereoDelay::applyFeedback() { left_.feedback = right_.feedback = pingPong_ ? 0.0f : feedback_; }

void StereoDelay::render(int sampleCount, const float** in, float** out) {
    if (!in || !out || !in[0] || !in[1] || !out[0] || !out[1]) return;
    const float m = dryWetMix_;
    AdjustableDelayLine::Run a = left_.start(), b = right_.start();
    for (int k = 0; k < sampleCount; ++k) {
        const float L = in[0][k], R = in[1][k];
        float l, r;
        if (pingPong_) {
            l = a.push((L + R) * 0.5f + feedback_ * b.lastOutput);
            r = b.push(l);
        } else {
            l = a.push(L);
            r = b.push(R);
        }
        out[0][k] = m * L + (1.0f - m) * l;
        out[1][k] = m * R + (1.0f - m) * r;
    }
    left_.finish(a);
    right_.finish(b);
}

}  // namespace BrindleCore
