#pragma once
#include <vector>

namespace BrindleCore {

// A circular delay with a fractional, adjustable delay, linear interpolation and feedback.
class AdjustableDelayLine {
public:
    // The capacity is at least one sample.
    void init(double sampleRate, double maxDelayMs);
    void clear();
    void deinit();
    void setDelayMs(double ms);
    // Without a buffer the input passes through. Inline: the delays call it twice per frame.
    float push(float x);
    float getLastOutput() const { return lastOutput_; }
    int capacity() const { return capacity_; }

    float feedback = 0.0f;

private:
    double sampleRate_ = 44100.0;
    double maxDelayMs_ = 0.0;
    std::vector<float> buffer_;
    int capacity_ = 0;
    int writeIndex_ = 0;
    float readPosition_ = 0.0f;
    float delay_ = 1.0f;  // samples
    float lastOutput_ = 0.0f;
};

inline float AdjustableDelayLine::push(float x) {
    if (buffer_.empty()) return x;
    // Below one sample the read needs the sample being written now, not the oldest one.
    const bool readAfterWrite = delay_ < 1.0f;
    if (readAfterWrite) buffer_[writeIndex_] = x + lastOutput_ * feedback;
    int i = static_cast<int>(readPosition_);
    if (i >= capacity_) i -= capacity_;
    float t = readPosition_ - static_cast<float>(i);
    int j = (i + 1 == capacity_) ? 0 : i + 1;
    float out = t * buffer_[j] + (1.0f - t) * buffer_[i];
    readPosition_ += 1.0f;
    if (readPosition_ >= static_cast<float>(capacity_)) readPosition_ -= static_cast<float>(capacity_);
    if (!readAfterWrite) buffer_[writeIndex_] = x + out * feedback;
    if (++writeIndex_ >= capacity_) writeIndex_ = 0;
    lastOutput_ = out;
    return out;
}

}  // namespace BrindleCore
