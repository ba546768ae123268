#pragma once
// The fader kernel: left and right gains on shaped rampers, channel swap and mono fold.
// Parameters: 0 left gain, 1 right gain (changes ramp over 1024 samples, or at once when
// immediate), 2 taper, 3 skew, 4 offset in samples (set on both rampers), 5 flip stereo and
// 6 mix to mono (on above 0). While stopped the input is copied. A mono stream is multiplied by
// the left gain; channels beyond two pass unchanged.
#include <atomic>

#include "brindle/internals/BRDSPBase.hpp"
#include "brindle/internals/ParameterRamper.hpp"

enum class BRFaderParameter : AUParameterAddress {
    leftGain = 0,
    rightGain = 1,
    taper = 2,
    skew = 3,
    offset = 4,
    flipStereo = 5,
    mixToMono = 6,
};

class BRFaderDSP : public BRDSPBase {
public:
    static constexpr std::uint32_t kDezipperSamples = 1024;

    BRFaderDSP();
    void setParameter(AUParameterAddress address, float value, bool immediate) override;
    float getParameter(AUParameterAddress address) override;
    void startRamp(AUParameterAddress address, float value, std::uint32_t duration) override;
    void reset() override;
    void process(std::uint32_t frameCount, std::uint32_t bufferOffset) override;

private:
    ParameterRamper leftGainRamper{1.0f};
    ParameterRamper rightGainRamper{1.0f};
    // The length of the next dezipper ramp of each gain: 0 after an immediate change.
    std::atomic<std::uint32_t> leftDezipper{kDezipperSamples};
    std::atomic<std::uint32_t> rightDezipper{kDezipperSamples};
    std::atomic<bool> flipStereo{false};
    std::atomic<bool> mixToMono{false};
};

extern "C" BRDSPBase* createFaderDSP(int channelCount, double sampleRate);
