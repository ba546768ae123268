/*
 * Keeps a copy of volume and pan beside the platform mixer's own and routes inputs to buses. The
 * connectInput overloads narrow down to the one with a plain bus number, where the input itself
 * makes the connection. No running flag exists: stop and start work purely through setVolume.
 */
#include "brindle/internals/BRMixer.hpp"

#include <algorithm>

#include "brindle/internals/BRManager.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"

BRMixer::BRMixer() : BRNode(std::make_shared<AVAudioMixerNode>(), true) {
    mixerAU_ = std::static_pointer_cast<AVAudioMixerNode>(avAudioNode());
}

std::shared_ptr<BRMixer> BRMixer::create(const std::vector<std::shared_ptr<BRNode>>& inputs) {
    auto mixer = create();
    for (const auto& input : inputs) mixer->connectInput(input);
    return mixer;
}

void BRMixer::setVolume(double volume) {
    // NaN fails this comparison too and becomes 0.
    volume_ = volume > 0 ? volume : 0;
    mixerAU_->setOutputVolume(static_cast<float>(volume_));
}

void BRMixer::setPan(double pan) {
    pan_ = std::clamp(pan, -1.0, 1.0);
    mixerAU_->setPan(static_cast<float>(pan_));
}

void BRMixer::connectInput(const std::shared_ptr<BRNode>& input, std::int64_t bus) {
    // shared_from_this needs an owning shared_ptr, so inputs can't be connected from the
    // constructor.
    if (input) input->BROutput::connect(std::static_pointer_cast<BRMixer>(shared_from_this()), bus);
}

void BRMixer::connectInput(const std::shared_ptr<BRNode>& input) {
    if (input) connectInput(input, nextInput().bus);
}

void BRMixer::connectInput(const std::shared_ptr<BRNode>& input, std::optional<std::int64_t> bus) {
    if (bus) connectInput(input, *bus);
    else connectInput(input);
}

void BRMixer::start() {
    if (!isStarted()) setVolume(lastKnownVolume_);
}

void BRMixer::stop() {
    // Without this check a second stop would save the muted 0 over the remembered volume.
    if (!isStarted()) return;
    lastKnownVolume_ = volume_;
    setVolume(0);
}

void BRMixer::detach() {
    if (mixerAU_->engine()) BRManager::engine()->detach(mixerAU_);
}
