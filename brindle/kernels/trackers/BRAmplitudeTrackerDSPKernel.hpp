#pragma once
// Level of channels 0 and 1 of the signal passing through, per render segment: mode 0 the RMS
// follower's last value, 1 its largest value, 2 the largest absolute sample (other modes read 0).
// Then, in double, the mean of the two levels against the threshold: above 1.05 × threshold the
// callback gets true, below 0.95 × threshold false, each once per crossing. Stopped, both levels
// are 0. The input is written to the output unchanged. The half-power point takes effect at the
// next `init`; threshold and mode at the next segment. The callback runs on the render thread and
// is set only while the unit does not render.
#include <atomic>
#include <cstdint>
#include <functional>

#include "brindle/kernels/BRBuffered.hpp"
#include "brindle/kernels/BRSoundpipeKernel.hpp"

struct sp_rms;

class BRAmplitudeTrackerDSPKernel : public BRSoundpipeKernel, public BRBuffered {
public:
    ~BRAmplitudeTrackerDSPKernel() override;

    void init(std::int32_t channelCount, double sampleRate) override;
    void destroy();
    void process(std::uint32_t frameCount, std::uint32_t bufferOffset) override;
    void startRamp(AUParameterAddress, float, std::uint32_t) override {}

    std::atomic<float> threshold{1.0f};
    std::atomic<float> halfPowerPoint{10.0f};
    std::atomic<bool> started{true};
    std::atomic<float> leftAmplitude{0.0f};
    std::atomic<float> rightAmplitude{0.0f};
    std::atomic<std::int32_t> mode{0};
    std::function<void(bool)> thresholdCallback;
    bool aboveThreshold() const { return above_; }

private:
    sp_rms* followers_[2] = {nullptr, nullptr};
    bool above_ = false;
};
