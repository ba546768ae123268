#pragma once
// The summing node over the platform mixer. Inputs connect on successive free buses. Stopping mutes
// and remembers the volume; starting restores it. A volume of 0 counts as stopped.
#include <memory>
#include <optional>
#include <vector>

#include "brindle/internals/BRNode.hpp"
#include "platform/avfoundation/AVAudioMixerNode.hpp"

class BRMixer : public BRNode, public BRToggleable {
public:
    // A mixer attached to the shared engine, with no inputs.
    BRMixer();
    static std::shared_ptr<BRMixer> create() { return std::make_shared<BRMixer>(); }
    // The non-null inputs, in order, each on the mixer's next free bus.
    static std::shared_ptr<BRMixer> create(const std::vector<std::shared_ptr<BRNode>>& inputs);

    const std::shared_ptr<AVAudioMixerNode>& mixerAU() const { return mixerAU_; }

    double volume() const { return volume_; }
    // Values not above 0 become 0.
    void setVolume(double volume);
    double pan() const { return pan_; }
    // Limited to -1 … 1.
    void setPan(double pan);
    double lastKnownVolume() const { return lastKnownVolume_; }

    // Connects an input to this mixer (null does nothing), keeping the input's other destinations.
    void connectInput(const std::shared_ptr<BRNode>& input, std::int64_t bus);
    void connectInput(const std::shared_ptr<BRNode>& input);
    void connectInput(const std::shared_ptr<BRNode>& input, std::optional<std::int64_t> bus);

    bool isStarted() const override { return volume_ != 0; }
    void start() override;
    void stop() override;
    void detach() override;

private:
    std::shared_ptr<AVAudioMixerNode> mixerAU_;
    double volume_ = 1.0;
    // Reports the platform mixer's own centred start until first written.
    double pan_ = 0.0;
    double lastKnownVolume_ = 1.0;
};
