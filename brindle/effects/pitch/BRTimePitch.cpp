/*
 * Keeps a double of each setting beside the platform unit, which takes floats; each setter updates
 * the stored copy first and sends that.
 */
#include "brindle/effects/pitch/BRTimePitch.hpp"

#include "brindle/effects/dynamics/BRMixerShapedEffect.hpp"

BRTimePitch::BRTimePitch(const std::shared_ptr<BRNode>& input, double rate, double pitch, double overlap)
    : BRNode(std::static_pointer_cast<AVAudioUnit>(std::make_shared<AVAudioUnitTimePitch>()), true),
      rate_(rate), pitch_(pitch), overlap_(overlap) {
    timePitchAU_ = std::static_pointer_cast<AVAudioUnitTimePitch>(avAudioUnit());
    // Without an input the node is still complete and can be connected later.
    if (input) input->BROutput::connect(BRInput::of(timePitchAU_));
    timePitchAU_->setRate(static_cast<float>(rate_));
    timePitchAU_->setPitch(static_cast<float>(pitch_));
    timePitchAU_->setOverlap(static_cast<float>(overlap_));
}

void BRTimePitch::setRate(double v) {
    // The getter reports the held value: setRate(40) stores and sends 32, while 40 given at
    // creation stays 40.
    rate_ = BRWrapperClamp(v, 0.03125, 32);
    timePitchAU_->setRate(static_cast<float>(rate_));
}

void BRTimePitch::setPitch(double v) {
    pitch_ = BRWrapperClamp(v, -2400, 2400);
    timePitchAU_->setPitch(static_cast<float>(pitch_));
}

void BRTimePitch::setOverlap(double v) {
    overlap_ = BRWrapperClamp(v, 3, 32);
    timePitchAU_->setOverlap(static_cast<float>(overlap_));
}
