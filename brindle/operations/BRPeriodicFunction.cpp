#include "brindle/operations/BRPeriodicFunction.hpp"

#include "platform/avfoundation/AVAudioUnitSampler.hpp"

// Until the operation generator exists, the node is a silent source: it keeps its place in the
// graph, and its handler is kept for when the metronome drives it.
BRPeriodicFunction::BRPeriodicFunction(double every, std::function<void()> handler)
    : BRNode(std::shared_ptr<AVAudioNode>(std::make_shared<AVAudioUnitSampler>()), true), interval_(every), handler_(std::move(handler)) {}
