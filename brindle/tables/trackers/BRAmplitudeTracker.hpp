#pragma once
// Passes its input through and measures the level of channels 0 and 1 in one of three modes,
// calling back (on the render thread) when their mean crosses the threshold. Registered as
// "Local BRAmplitudeTracker" ("aufx" "rmsq" "Brnd", version 0xFFFFFFFF); the input, if any, is
// connected to the next free input bus. Started from creation; without a unit every reading is 0
// and the setters only keep the node's copy. Made with `create`, whose release logs
// "* BRAmplitudeTracker".
#include <functional>
#include <memory>

#include "brindle/internals/BRComponent.hpp"
#include "brindle/internals/BRNode.hpp"
#include "brindle/kernels/trackers/BRAmplitudeTrackerAudioUnit.hpp"
#include "brindle/tables/trackers/AmplitudeTrackingMode.hpp"

class BRAmplitudeTracker : public BRNode, public BRToggleable {
public:
    using BRAudioUnitType = BRAmplitudeTrackerAudioUnit;
    static constexpr const char* typeName = "BRAmplitudeTracker";
    static AudioComponentDescription ComponentDescription() { return BRComponentDescription::effect("rmsq"); }

    static std::shared_ptr<BRAmplitudeTracker> create(const std::shared_ptr<BRNode>& input, double halfPowerPoint = 10,
                                                      double threshold = 1,
                                                      std::function<void(bool)> thresholdCallback = {});
    ~BRAmplitudeTracker() override;

    const std::shared_ptr<BRAmplitudeTrackerAudioUnit>& internalAU() const { return internalAU_; }
    double threshold() const { return threshold_; }
    void setThreshold(double value);
    AmplitudeTrackingMode mode() const { return mode_; }
    void setMode(AmplitudeTrackingMode mode);
    double leftAmplitude() const { return internalAU_ ? internalAU_->leftAmplitude() : 0.0; }
    double rightAmplitude() const { return internalAU_ ? internalAU_->rightAmplitude() : 0.0; }
    double amplitude() const { return (leftAmplitude() + rightAmplitude()) * 0.5; }

    bool isStarted() const override { return internalAU_ && internalAU_->isPlaying(); }
    void start() override {
        if (internalAU_) internalAU_->start();
    }
    void stop() override {
        if (internalAU_) internalAU_->stop();
    }

private:
    BRAmplitudeTracker() = default;
    std::shared_ptr<BRAmplitudeTrackerAudioUnit> internalAU_;
    double threshold_ = 1;
    AmplitudeTrackingMode mode_ = AmplitudeTrackingMode::rms;
};
