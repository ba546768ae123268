#pragma once
#include <cstdint>
#include <memory>

namespace BrindleCore {

// The audio of one loaded sample, one block per channel, with its play and loop points in frames.
// Samples made from the same audio may share their data.
struct SampleBuffer {
    std::shared_ptr<float[]> samples;  // channelCount x sampleCount values
    float sampleRate = 0.0f;
    int32_t channelCount = 0;
    int32_t sampleCount = 0;
    float startPoint = 0.0f;
    float endPoint = 0.0f;
    bool isLooping = false;
    float loopStartPoint = 0.0f;
    float loopEndPoint = 0.0f;
    float noteFrequency = 0.0f;
    int32_t noteNumber = 0;

    SampleBuffer() = default;
    SampleBuffer(const SampleBuffer&) = delete;
    SampleBuffer& operator=(const SampleBuffer&) = delete;

    // Replaces the data with a zeroed array; negative counts are taken as 0.
    void init(float sampleRate, int channelCount, int sampleCount);
    // As init, but drops the data without allocating any; the caller gives it.
    void setShape(float sampleRate, int channelCount, int sampleCount);
    // Ignores an index outside the array. Samples sharing the data see the change too.
    void setData(unsigned index, float value);

    std::size_t valueCount() const;
};

}  // namespace BrindleCore
