/*
 * Drives a varispeed unit and emulates stop and start by moving its rate to 1 and back.
 */
#include "brindle/effects/pitch/BRVariSpeed.hpp"

#include "brindle/effects/dynamics/BRMixerShapedEffect.hpp"

BRVariSpeed::BRVariSpeed(const std::shared_ptr<BRNode>& input, double rate)
    : BRNode(std::static_pointer_cast<AVAudioUnit>(std::make_shared<AVAudioUnitVarispeed>()), true),
      rate_(rate), lastKnownRate_(rate) {
    variSpeedAU_ = std::static_pointer_cast<AVAudioUnitVarispeed>(avAudioUnit());
    if (input) input->BROutput::connect(BRInput::of(variSpeedAU_));
    variSpeedAU_->setRate(static_cast<float>(rate_));
}

void BRVariSpeed::setRate(double v) {
    rate_ = BRWrapperClamp(v, 0.25, 4);
    variSpeedAU_->setRate(static_cast<float>(rate_));
}

void BRVariSpeed::stop() {
    if (rate_ == 1.0) return;  // a second stop would forget the rate to restore
    // Must come before setRate(1), which overwrites rate_. From rate 2, this keeps 2 for start()
    // to restore.
    lastKnownRate_ = rate_;
    setRate(1);
}
