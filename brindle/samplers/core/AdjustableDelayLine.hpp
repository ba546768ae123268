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
    // Without a buffer the input passes through.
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

}  // namespace BrindleCore
