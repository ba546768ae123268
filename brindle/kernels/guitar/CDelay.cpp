/*
 * Delays a signal by a fractional number of samples through a ring buffer. init, setDelay_mSec and
 * resetDelay all end in cookVariables, which turns the settings into a gain and a read index
 * behind the write index; processAudio then moves both indices one slot per sample. A change to
 * outputAttenuation_dB takes effect only at the next cookVariables.
 */
#include "brindle/kernels/guitar/CDelay.hpp"

#include <algorithm>
#include <cmath>

void CDelay::init(std::int32_t size) {
    bufferSize = std::max<std::int32_t>(size, 0);
    buffer.reset(bufferSize > 0 ? new float[bufferSize]() : nullptr);
    readIndex = writeIndex = 0;
    cookVariables();
}

void CDelay::setDelay_mSec(float ms) {
    delay_mSec = ms;
    cookVariables();
}

void CDelay::cookVariables() {
    outputGain = std::pow(10.0f, outputAttenuation_dB / 20.0f);
    // A delay as long as the buffer (or negative) would read outside it.
    const float longest = bufferSize > 1 ? static_cast<float>(bufferSize - 1) : 0.0f;
    // With 50 slots, 10 ms asks for 441 samples and gets 49; from write index 0 the read index is
    // then −49 + 50 = 1.
    delayInSamples = std::clamp(delay_mSec * 44.1f, 0.0f, longest);
    readIndex = writeIndex - static_cast<std::int32_t>(delayInSamples);
    if (readIndex < 0) readIndex += bufferSize;
}

void CDelay::resetDelay() {
    if (buffer) std::fill(buffer.get(), buffer.get() + bufferSize, 0.0f);
    // The indices go to 0 first because cookVariables sets the read index from the write index.
    readIndex = writeIndex = 0;
    cookVariables();
}

void CDelay::processAudio(const float* input, float* output) {
    const float x = *input;
    if (!buffer) {
        *output = x * outputGain;
        return;
    }
    float y = x;
    // The current slot is written only further down, so a delay of 0 takes the input itself.
    if (delayInSamples != 0) {
        // For 44.1 samples f is 0.1: 0.9 of the sample 44 back plus 0.1 of the one before it.
        const float f = delayInSamples - std::trunc(delayInSamples);
        const float previous = readIndex == 0 ? buffer[bufferSize - 1] : buffer[readIndex - 1];
        y = (1 - f) * buffer[readIndex] + f * previous;
    }
    buffer[writeIndex] = x;
    if (++readIndex >= bufferSize) readIndex = 0;
    if (++writeIndex >= bufferSize) writeIndex = 0;
    *output = y * outputGain;
}
