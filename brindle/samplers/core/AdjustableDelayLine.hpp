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
    // The line's moving state in locals, for a loop over frames: kept in the line, it is reloaded
    // after every store into the buffer, whose floats could be the line's own.
    struct Run {
        float* buffer;
        int capacity, writeIndex;
        float readPosition, lastOutput, feedback;
        bool readAfterWrite;
        float push(float x);
    };
    Run start() { return {buffer_.data(), capacity_, writeIndex_, readPosition_, lastOutput_, feedback, delay_ < 1.0f}; }
    void finish(const Run& r) {
        writeIndex_ = r.writeIndex;
        readPosition_ = r.readPosition;
        lastOutput_ = r.lastOutput;
    }
    // Without a buffer the input passes through.
    float push(float x) {
        Run r = start();
        const float y = r.push(x);
        finish(r);
        return y;
    }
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

inline float AdjustableDelayLine::Run::push(float x) {
    if (capacity == 0) return x;
    // Below one sample the read needs the sample being written now, not the oldest one.
    if (readAfterWrite) buffer[writeIndex] = x + lastOutput * feedback;
    int i = static_cast<int>(readPosition);
    if (i >= capacity) i -= capacity;
    float t = readPosition - static_cast<float>(i);
    int j = (i + 1 == capacity) ? 0 : i + 1;
    float out = t * buffer[j] + (1.0f - t) * buffer[i];
    readPosition += 1.0f;
    if (readPosition >= static_cast<float>(capacity)) readPosition -= static_cast<float>(capacity);
    if (!readAfterWrite) buffer[writeIndex] = x + out * feedback;
    if (++writeIndex >= capacity) writeIndex = 0;
    lastOutput = out;
    return out;
}

}  // namespace BrindleCore
