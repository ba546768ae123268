#pragma once
// The chorus and flanger engine: two delay lines whose delays follow one low-frequency oscillator,
// the right line a quarter cycle ahead of the left. The chorus sweeps the middle delay ± half the
// range × depth over a sine; the flanger sweeps from the minimum over a triangle of −0.5 … 0.5.
// `dryWetMix` is the weight of the delayed signal; feedback is held within ±`kMaxDelayLoopGain`.
#include "brindle/samplers/core/AdjustableDelayLine.hpp"
#include "brindle/samplers/core/FunctionTable.hpp"

enum class BRModulatedDelayType { chorus = 0, flanger = 1 };

class BRModulatedDelay {
public:
    static constexpr int kTableSize = 256;

    explicit BRModulatedDelay(BRModulatedDelayType type) : type(type) {}

    void init(int channelCount, double sampleRate);
    void deinit();
    void setModFrequencyHz(float hz);
    // The loop gain stays below one whatever is asked, so the lines never build up without end.
    void setLeftFeedback(float value) { left.feedback = BrindleCore::heldDelayLoopGain(value); }
    void setRightFeedback(float value) { right.feedback = BrindleCore::heldDelayLoopGain(value); }
    // Renders one or two channels (channel 1 only when channelCount > 1).
    void Render(unsigned channelCount, unsigned frameCount, const float* const* inBuffers, float* const* outBuffers);

    float minDelayMs = 0.0f;
    float maxDelayMs = 0.0f;
    float midDelayMs = 0.0f;
    float delayRangeMs = 0.0f;  // half the range
    float modFreqHz = 1.0f;
    float modDepthFraction = 0.0f;
    float dryWetMix = 0.0f;
    BRModulatedDelayType type;

private:
    BrindleCore::AdjustableDelayLine left, right;
    BrindleCore::FunctionTableOscillator modOscillator;
};
