#pragma once
// The amplitude tracker's unit: passes its input through and measures the level of channels 0
// and 1 (see its kernel). The half-power point is taken at the next allocation of render
// resources; threshold and mode from the next render. Set the callback before rendering starts.
#include <cstdint>
#include <functional>

#include "brindle/kernels/trackers/BRAmplitudeTrackerDSPKernel.hpp"
#include "brindle/kernels/trackers/BRTrackerAudioUnit.hpp"

class BRAmplitudeTrackerAudioUnit : public BRTrackerAudioUnit<BRAmplitudeTrackerDSPKernel> {
public:
    using BRTrackerAudioUnit::BRTrackerAudioUnit;

    void setShouldBypassEffect(bool bypass) override {
        AUAudioUnit::setShouldBypassEffect(bypass);
        kernel_.started.store(!bypass, std::memory_order_relaxed);
    }
    float leftAmplitude() const { return kernel_.leftAmplitude.load(std::memory_order_relaxed); }
    float rightAmplitude() const { return kernel_.rightAmplitude.load(std::memory_order_relaxed); }
    void setHalfPowerPoint(float hz) { kernel_.halfPowerPoint.store(hz, std::memory_order_relaxed); }
    float threshold() const { return threshold_; }
    void setThreshold(float value) {
        threshold_ = value;
        kernel_.threshold.store(value, std::memory_order_relaxed);
    }
    std::int32_t mode() const { return mode_; }
    void setMode(std::int32_t value) {
        mode_ = value;
        kernel_.mode.store(value, std::memory_order_relaxed);
    }
    const std::function<void(bool)>& thresholdCallback() const { return callback_; }
    void setThresholdCallback(std::function<void(bool)> callback) {
        callback_ = callback;
        kernel_.thresholdCallback = std::move(callback);
    }

private:
    float threshold_ = 1.0f;
    std::int32_t mode_ = 0;
    std::function<void(bool)> callback_;
};
