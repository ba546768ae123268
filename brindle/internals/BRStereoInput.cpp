/*
 * Adds a private mixer to the engine's input node and treats its volume as the running state, zero
 * meaning stopped.
 */
#include "brindle/internals/BRStereoInput.hpp"

#include <atomic>

#include "brindle/internals/BRManager.hpp"
#include "brindle/internals/BRSettings.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/avfoundation/AVAudioInputNode.hpp"

namespace {
// Input goes off only when the last stereo input is gone, not with the first one destroyed.
std::atomic<int> gLiveInputs{0};
}  // namespace

BRStereoInput::BRStereoInput() : mixer_(std::make_shared<AVAudioMixerNode>()) {
    setAvAudioNode(mixer_);
    ++gLiveInputs;
    BRSettings::setAudioInputEnabled(true);
    auto engine = BRManager::engine();
    std::shared_ptr<AVAudioNode> input = engine->inputNode();
    // The input may already feed other nodes; its present connections go back into the list beside
    // the new mixer, so connecting does not leave them out.
    auto points = engine->outputConnectionPoints(input, 0);
    if (!mixer_->engine()) engine->attach(mixer_);
    points.push_back(AVAudioConnectionPoint::create(mixer_, mixer_->nextAvailableInputBus()));
    BRManager::connect(input, points, 0, BRSettings::audioFormat());
}

BRStereoInput::~BRStereoInput() {
    if (--gLiveInputs == 0) BRSettings::setAudioInputEnabled(false);
}

void BRStereoInput::setVolume(double volume) {
    volume_ = volume > 0 ? volume : 0;
    mixer_->setOutputVolume(static_cast<float>(volume_));
}

void BRStereoInput::start() {
    if (!isStarted()) setVolume(lastKnownVolume_);
}

void BRStereoInput::stop() {
    // Without this early return, a second stop would save 0 as the last volume, and a later start
    // would stay silent.
    if (!isStarted()) return;
    lastKnownVolume_ = volume_;
    setVolume(0);
}
