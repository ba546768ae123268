#pragma once
#include <algorithm>
#include <limits>
#include <vector>

#include "platform/audiotoolbox/FourLanes.hpp"
#include "platform/audiotoolbox/PositiveZeros.hpp"

namespace BrindleCore {

// The largest gain a loop through a delay line takes: below one, so an echo always dies away and
// no setting makes the line build up without end. Not a number gives no feedback.
inline constexpr float kMaxDelayLoopGain = 0.95f;
inline float heldDelayLoopGain(float gain) {
    return gain == gain ? std::clamp(gain, -kMaxDelayLoopGain, kMaxDelayLoopGain) : 0.0f;
}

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
        // How many of the last samples written were positive zeros, at most the capacity: at
        // that the line holds nothing else.
        int zeros;
        float push(float x);
        // Whether the next `n` frames read only samples written before them, wrap nowhere and
        // keep one fraction between their two reads; if so, their first read index and fraction.
        bool readsAhead(int n, int& first, float& fraction) const;
        // The next `n` frames' outputs, for a span that `readsAhead`.
        void read(int n, int first, float fraction, float* out) const;
        // Writes those frames' inputs and moves on by `n`.
        void write(int n, const float* x, const float* out);
        // Whether the line holds only positive zeros: then pushes of positive zeros give positive
        // zeros (at any fraction and a finite feedback) and leave the line as it is.
        bool silent() const {
            return zeros >= capacity && positive_zeros::is(lastOutput) && feedback - feedback == 0.0f;
        }
        // What `n` pushes of positive zeros into a silent line leave.
        void rest(int n);
    };
    Run start() {
        return {buffer_.data(), capacity_, writeIndex_, readPosition_, lastOutput_, feedback, delay_ < 1.0f, zeros_};
    }
    void finish(const Run& r) {
        writeIndex_ = r.writeIndex;
        readPosition_ = r.readPosition;
        lastOutput_ = r.lastOutput;
        zeros_ = r.zeros;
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
    double delayMs_ = std::numeric_limits<double>::quiet_NaN();  // what delay_ was set from
    float lastOutput_ = 0.0f;
    int zeros_ = 0;
};

inline float AdjustableDelayLine::Run::push(float x) {
    if (capacity == 0) return x;
    // Below one sample the read needs the sample being written now, not the oldest one.
    float written = 0.0f;
    if (readAfterWrite) buffer[writeIndex] = written = x + lastOutput * feedback;
    int i = static_cast<int>(readPosition);
    if (i >= capacity) i -= capacity;
    float t = readPosition - static_cast<float>(i);
    int j = (i + 1 == capacity) ? 0 : i + 1;
    float out = t * buffer[j] + (1.0f - t) * buffer[i];
    readPosition += 1.0f;
    if (readPosition >= static_cast<float>(capacity)) readPosition -= static_cast<float>(capacity);
    if (!readAfterWrite) buffer[writeIndex] = written = x + out * feedback;
    if (++writeIndex >= capacity) writeIndex = 0;
    lastOutput = out;
    zeros = positive_zeros::is(written) ? std::min(zeros + 1, capacity) : 0;
    return out;
}

inline bool AdjustableDelayLine::Run::readsAhead(int n, int& first, float& fraction) const {
    if (capacity == 0 || readAfterWrite) return false;
    int i = static_cast<int>(readPosition);
    if (i >= capacity) i -= capacity;
    if (i + n >= capacity || writeIndex + n > capacity) return false;
    // The reads span [i, i + n]; the writes that come before the last read, [w, w + n - 2].
    if (i + n >= writeIndex && i <= writeIndex + n - 2) return false;
    // Stepping by one keeps the fraction only while every position on the way is a float: so it
    // is when the last is and lies below 2^24.
    const double end = static_cast<double>(readPosition) + n;
    if (end >= 16777216.0 || static_cast<double>(static_cast<float>(end)) != end) return false;
    first = i;
    fraction = readPosition - static_cast<float>(i);
    return true;
}

inline void AdjustableDelayLine::Run::read(int n, int first, float t, float* out) const {
    using namespace four_lanes;
    const float* p = buffer + first;
    const float u = 1.0f - t;
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        Floats a, b;
        load(a, p + k + 1);
        load(b, p + k);
        store(out + k, t * a + u * b);
    }
    for (; k < n; ++k) out[k] = t * p[k + 1] + u * p[k];
}

inline void AdjustableDelayLine::Run::write(int n, const float* x, const float* out) {
    using namespace four_lanes;
    float* p = buffer + writeIndex;
    positive_zeros::Tally written;
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        Floats a, b;
        load(a, x + k);
        load(b, out + k);
        const Floats y = a + b * feedback;
        store(p + k, y);
        written.add(y);
    }
    for (; k < n; ++k) {
        p[k] = x[k] + out[k] * feedback;
        written.add(p[k]);
    }
    readPosition += static_cast<float>(n);
    writeIndex += n;
    if (writeIndex == capacity) writeIndex = 0;
    lastOutput = out[n - 1];
    zeros = written.zeros() ? std::min(zeros + n, capacity) : 0;
}

inline void AdjustableDelayLine::Run::rest(int n) {
    if (capacity == 0) return;
    while (n > 0) {
        // Steps of one that never wrap and stay below 2^24 all land on floats: one sum makes them.
        const double end = static_cast<double>(readPosition) + n;
        if (end < static_cast<double>(capacity) && end < 16777216.0 &&
            static_cast<double>(static_cast<float>(end)) == end) {
            readPosition = static_cast<float>(end);
            writeIndex = static_cast<int>((static_cast<long long>(writeIndex) + n) % capacity);
            break;
        }
        readPosition += 1.0f;
        if (readPosition >= static_cast<float>(capacity)) readPosition -= static_cast<float>(capacity);
        if (++writeIndex >= capacity) writeIndex = 0;
        --n;
    }
    lastOutput = 0.0f;
}

}  // namespace BrindleCore
