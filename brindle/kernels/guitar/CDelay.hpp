#pragma once
// Fractional delay line with an output attenuation in dB. The delay is counted at 44.1 samples
// per millisecond whatever the sample rate, and is held below the buffer's length; a line without
// a buffer passes its input (times the gain).
#include <cstdint>
#include <memory>

class CDelay {
public:
    CDelay() { cookVariables(); }

    // Allocates the zeroed buffer (not on the render thread).
    void init(std::int32_t size);
    void setDelay_mSec(float ms);
    void cookVariables();
    void resetDelay();
    void processAudio(const float* input, float* output);

    float delayInSamples = 0;
    float outputGain = 1;
    std::unique_ptr<float[]> buffer;
    std::int32_t readIndex = 0, writeIndex = 0;
    std::int32_t bufferSize = 0;
    float delay_mSec = 0;
    float outputAttenuation_dB = 0;
};
