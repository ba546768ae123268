/*
 * Builds a two-input blend from three mixers: each input passes its own attenuator, and both
 * attenuators feed a summing mixer that serves as the node's output. A balance assignment changes
 * only the two attenuator volumes, which add up to 1; the connections stay as made.
 */
#include "brindle/effects/mixing/BRDryWetMixer.hpp"

BRDryWetMixer::BRDryWetMixer()
    : mixer_(BRMixer::create()), input1Attenuator_(BRMixer::create()), input2Attentuator_(BRMixer::create()) {
    // The summing mixer's audio node stands as this node's own, so whatever is connected after it
    // hears the blend.
    setAvAudioNode(mixer_->avAudioNode());
    mixer_->connectInput(input1Attenuator_);
    mixer_->connectInput(input2Attentuator_);
    input1Attenuator_->setVolume(1 - balance_);
    input2Attentuator_->setVolume(balance_);
}

std::shared_ptr<BRDryWetMixer> BRDryWetMixer::create(const std::shared_ptr<BRNode>& input1,
                                                     const std::shared_ptr<BRNode>& input2, double balance) {
    auto node = create();
    node->input1Attenuator_->connectInput(input1);
    node->input2Attentuator_->connectInput(input2);
    node->balance_ = balance;  // stored only, unclamped
    return node;
}

void BRDryWetMixer::setBalance(double balance) {
    balance_ = balance;
    if (balance_ <= 0) balance_ = 0;
    if (balance_ > 1) balance_ = 1;
    // A balance of 0.25 gives volumes of 0.75 dry and 0.25 wet; 1.5 is first cut to 1 and gives 0
    // and 1.
    input1Attenuator_->setVolume(1 - balance_);
    input2Attentuator_->setVolume(balance_);
}

std::shared_ptr<AVAudioConnectionPoint> BRDryWetMixer::dryInput() const {
    return AVAudioConnectionPoint::create(input1Attenuator_->avAudioNode(), 0);
}

std::shared_ptr<AVAudioConnectionPoint> BRDryWetMixer::wetInput() const {
    return AVAudioConnectionPoint::create(input2Attentuator_->avAudioNode(), 0);
}

void BRDryWetMixer::detach() {
    mixer_->detach();
    input1Attenuator_->detach();
    input2Attentuator_->detach();
}
