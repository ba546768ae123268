#pragma once
// A destination of a connection: a node (held weakly, so a point whose node is gone has none)
// and one of its input buses.
#include <cstdint>
#include <memory>

class AVAudioNode;
using AVAudioNodeBus = std::uint64_t;

class AVAudioConnectionPoint {
public:
    AVAudioConnectionPoint(const std::shared_ptr<AVAudioNode>& node, AVAudioNodeBus bus) : node_(node), bus_(bus) {}
    static std::shared_ptr<AVAudioConnectionPoint> create(const std::shared_ptr<AVAudioNode>& node, AVAudioNodeBus bus) {
        return std::make_shared<AVAudioConnectionPoint>(node, bus);
    }
    std::shared_ptr<AVAudioNode> node() const { return node_.lock(); }
    AVAudioNodeBus bus() const { return bus_; }

private:
    std::weak_ptr<AVAudioNode> node_;
    AVAudioNodeBus bus_;
};
