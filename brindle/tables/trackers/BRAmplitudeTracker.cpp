/*
 * Builds the tracker node around its audio unit and passes later threshold and mode changes on to
 * that unit. The node keeps its own copy of both values, so its getters answer even when it holds
 * no unit.
 */
#include "brindle/tables/trackers/BRAmplitudeTracker.hpp"

#include "brindle/internals/BRLog.hpp"
#include "brindle/internals/BRNodeUnit.hpp"

std::shared_ptr<BRAmplitudeTracker> BRAmplitudeTracker::create(const std::shared_ptr<BRNode>& input,
                                                               double halfPowerPoint, double threshold,
                                                               std::function<void(bool)> thresholdCallback) {
    std::shared_ptr<BRAmplitudeTracker> tracker(new BRAmplitudeTracker());
    tracker->threshold_ = threshold;
    tracker->mode_ = AmplitudeTrackingMode::rms;
    BRInstantiateNodeUnit(tracker, [&](const auto& self, auto unit) {
        self->internalAU_ = std::move(unit);
        if (self->internalAU_) {
            // The lambda stores its own copy of the callback, since the parameter of create is
            // gone when the unit fires later. Testing it first matters because calling an empty
            // std::function throws.
            self->internalAU_->setThresholdCallback([callback = thresholdCallback](bool above) {
                if (callback) callback(above);
            });
            self->internalAU_->setHalfPowerPoint(static_cast<float>(halfPowerPoint));
            self->internalAU_->setThreshold(static_cast<float>(threshold));
        }
        // Connected whether or not a unit arrived.
        if (input) input->BROutput::connect(self, self->nextInput().bus);
    });
    return tracker;
}

BRAmplitudeTracker::~BRAmplitudeTracker() { BRLog("* BRAmplitudeTracker"); }

void BRAmplitudeTracker::setThreshold(double value) {
    if (internalAU_) internalAU_->setThreshold(static_cast<float>(value));
    threshold_ = value;
}

void BRAmplitudeTracker::setMode(AmplitudeTrackingMode mode) {
    mode_ = mode;
    if (internalAU_) internalAU_->setMode(static_cast<std::int32_t>(mode));
}
