#pragma once
// Brings the device input into the graph through a mixer of its own. Audio input stays switched
// on while any stereo input lives.
#include <memory>

#include "brindle/internals/BRNode.hpp"
#include "platform/avfoundation/AVAudioMixerNode.hpp"

class BRStereoInput : public BRNode, public BRToggleable {
public:
    BRStereoInput();
    ~BRStereoInput() override;
    static std::shared_ptr<BRStereoInput> create() { return std::make_shared<BRStereoInput>(); }

    const std::shared_ptr<AVAudioMixerNode>& mixer() const { return mixer_; }
    double volume() const { return volume_; }
    void setVolume(double volume);
    double lastKnownVolume() const { return lastKnownVolume_; }

    bool isStarted() const override { return volume_ != 0; }
    void start() override;
    void stop() override;

private:
    std::shared_ptr<AVAudioMixerNode> mixer_;
    double volume_ = 1.0;
    double lastKnownVolume_ = 1.0;
};
