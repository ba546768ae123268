/*
 * Places the source by moving only the listener, the opposite way: each setter negates its
 * coordinate. The signal runs from the input mixer into the environment node, which is the node's
 * output.
 */
#include "brindle/effects/mixing/BR3DPanner.hpp"

#include "brindle/internals/BRManager.hpp"
#include "brindle/internals/BRSettings.hpp"

BR3DPanner::BR3DPanner(const std::shared_ptr<BRNode>& input, double x, double y, double z)
    : BRNode(std::static_pointer_cast<AVAudioNode>(std::make_shared<AVAudioEnvironmentNode>()), true),
      x_(x), y_(y), z_(z), inputMixer_(BRMixer::create()) {
    environmentNode_ = std::static_pointer_cast<AVAudioEnvironmentNode>(avAudioNode());
    inputMixer_->connectInput(input);
    auto mono = AVAudioFormat::standard(BRSettings::audioFormat()->sampleRate(), 1);
    // The environment node spatialises mono inputs only, so this connection is made in a
    // one-channel format at the shared sample rate.
    BRManager::connect(inputMixer_->avAudioNode(), environmentNode_, 0, 0, mono);
}

// The position is read back first so that y and z survive; setX(2) puts the listener at x = -2.
void BR3DPanner::setX(double v) {
    auto p = environmentNode_->listenerPosition();
    p.x = static_cast<float>(-v);
    environmentNode_->setListenerPosition(p);
    x_ = v;
}

void BR3DPanner::setY(double v) {
    auto p = environmentNode_->listenerPosition();
    p.y = static_cast<float>(-v);
    environmentNode_->setListenerPosition(p);
    y_ = v;
}

void BR3DPanner::setZ(double v) {
    auto p = environmentNode_->listenerPosition();
    p.z = static_cast<float>(-v);
    environmentNode_->setListenerPosition(p);
    z_ = v;
}

void BR3DPanner::detach() {
    // The environment node may be in no engine, so that is checked first; the mixer is told to
    // detach in either case.
    if (environmentNode_->engine()) BRManager::engine()->detach(environmentNode_);
    inputMixer_->detach();
}
