#pragma once
// The device's audio input as a node: the engine's input node feeds a mixer that is this node's
// output. Starting and stopping only change the mixer's volume; the input stays connected, at
// the session's sample rate in the input's own sample format and channel layout.
#include <memory>

#include "brindle/internals/BRDevice.hpp"
#include "brindle/internals/BRNode.hpp"
#include "platform/avfoundation/AVAudioMixerNode.hpp"
#include "platform/foundation/NSError.hpp"

class BRMicrophone : public BRNode, public BRToggleable {
public:
    // None (logged) when no input format can be made; `format` replaces the device format for the
    // connection, which must still be obtainable.
    static std::shared_ptr<BRMicrophone> create(std::shared_ptr<AVAudioFormat> format = nullptr);

    const std::shared_ptr<AVAudioMixerNode>& mixer() const { return mixer_; }
    double volume() const { return volume_; }
    // Values at or below 0 become 0; there is no upper bound.
    void setVolume(double volume);
    double lastKnownVolume() const { return lastKnownVolume_; }

    bool isStarted() const override { return volume_ != 0; }
    void start() override;
    void stop() override;

    // Throws the session's error (after the log line) when the device cannot be selected.
    virtual void setDevice(const BRDevice& device);
    bool setDevice(const BRDevice& device, NSError* error);

    // The input's format at the session's sample rate; none when it cannot be made.
    static std::shared_ptr<AVAudioFormat> getFormatForDevice();

private:
    BRMicrophone() = default;

    std::shared_ptr<AVAudioMixerNode> mixer_ = std::make_shared<AVAudioMixerNode>();
    double volume_ = 1.0;
    double lastKnownVolume_ = 1.0;
};
