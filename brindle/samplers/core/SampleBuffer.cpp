/*
 * Keeps a sample's shape, default points and data consistent; setting a shape drops the old data
 * first.
 */
#include "brindle/samplers/core/SampleBuffer.hpp"

#include <algorithm>

namespace BrindleCore {

void SampleBuffer::init(float rate, int channels, int frames) {
    setShape(rate, channels, frames);
    std::size_t n = valueCount();
    // The trailing parentheses zero the array; an empty shape leaves samples null.
    if (n > 0) samples.reset(new float[n]());
}

void SampleBuffer::setShape(float rate, int channels, int frames) {
    sampleRate = rate;
    channelCount = std::max(channels, 0);
    sampleCount = std::max(frames, 0);
    samples.reset();
    startPoint = 0.0f;
    loopStartPoint = 0.0f;
    // 1000 frames end at 999.
    endPoint = static_cast<float>(sampleCount - 1);
    loopEndPoint = endPoint;
}

void SampleBuffer::setData(unsigned index, float value) {
    if (index < valueCount()) samples[index] = value;
}

std::size_t SampleBuffer::valueCount() const {
    // Widened before multiplying, so large counts do not overflow 32 bits.
    return static_cast<std::size_t>(channelCount) * static_cast<std::size_t>(sampleCount);
}

}  // namespace BrindleCore
