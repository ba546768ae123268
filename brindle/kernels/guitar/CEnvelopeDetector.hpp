#pragma once
// One-pole envelope follower with separate attack and release times in milliseconds. Detect mode
// 1 follows x², every other mode |x| (mode 2, named RMS, follows |x| as peak mode does). The
// envelope stays within 0…1; with logarithmic output it is given in dB, −96 for silence.
#include <cstdint>

class CEnvelopeDetector {
public:
    CEnvelopeDetector() = default;
    explicit CEnvelopeDetector(float sampleRate) : sampleRate(sampleRate) {}

    void init(float sampleRate, float attackMs, float releaseMs, bool analogTimeConstant, std::uint32_t detectMode,
              bool logOutput);
    void setAttackDuration(float ms);
    void setReleaseDuration(float ms);
    float detect(float x);

    float attackCoefficient = 0, releaseCoefficient = 0;
    float attackTime = 0, releaseTime = 0;
    float sampleRate = 0;
    float envelope = 0;
    std::uint32_t detectMode = 0;
    bool analogTimeConstant = false;
    bool logOutput = false;

private:
    float coefficient(float ms) const;
};
