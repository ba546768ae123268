/*
 * Connects nodes by working on the list of targets fed by output bus 0. The connect functions add:
 * they read the present list, append to it and write it back whole. The setOutput functions pass
 * on just the targets they are given. Both turn inputs into platform connection points through
 * avConnection, and the engine work goes through BRManager.
 */
#include "brindle/internals/BRConnection.hpp"

#include "brindle/internals/BRManager.hpp"
#include "brindle/internals/BRSettings.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/avfoundation/AVAudioMixerNode.hpp"

namespace {
// A platform node as an input with every default.
class BRPlatformNodeInput : public BRInput {
public:
    explicit BRPlatformNodeInput(std::shared_ptr<AVAudioNode> node) : node_(std::move(node)) {}
    std::shared_ptr<AVAudioNode> outputNode() const override { return node_; }

private:
    std::shared_ptr<AVAudioNode> node_;
};

// The platform's bus number is unsigned, so a plain cast would turn -1 into a huge bus. Negative
// values mean bus 0 instead.
AVAudioNodeBus busOf(std::int64_t bus) { return bus < 0 ? 0 : static_cast<AVAudioNodeBus>(bus); }
}  // namespace

std::shared_ptr<AVAudioConnectionPoint> BRInputConnection::avConnection() const {
    return AVAudioConnectionPoint::create(node ? node->inputNode() : nullptr, busOf(bus));
}

// A node that is missing or not attached to an engine has no targets, so the list is empty rather
// than an error.
BRConnectionPoints BROutput::connectionPoints() const {
    auto node = outputNode();
    auto engine = node ? node->engine() : nullptr;
    if (!engine) return {};
    return engine->outputConnectionPoints(node, 0);
}

// Takes the complete list of targets. Callers that want to keep the existing ones must include
// them, as connectToInputs does.
void BROutput::setConnectionPoints(const BRConnectionPoints& points) {
    BRManager::connect(outputNode(), points, 0, BRSettings::audioFormat());
}

void BROutput::connectTo(const std::shared_ptr<BRInput>& target, std::int64_t bus) {
    connectToInputs({BRInputConnection(target, bus)});
}

void BROutput::connectToNext(const std::shared_ptr<BRInput>& target) { connectToInputs({target->nextInput()}); }

// Returns the target so that calls can be chained from one node to the next.
std::shared_ptr<BRInput> BROutput::connect(const BRInputConnection& input) {
    connectTo(input.node, input.bus);
    return input.node;
}

std::vector<std::shared_ptr<BRInput>> BROutput::connectToInputs(const std::vector<BRInputConnection>& inputs) {
    // The present targets are read once before the loop and the longer list is written once after
    // it. One existing target plus two inputs gives three points; leaving out this read would drop
    // the first.
    auto list = connectionPoints();
    std::vector<std::shared_ptr<BRInput>> nodes;
    for (const auto& input : inputs) {
        list.push_back(input.avConnection());
        nodes.push_back(input.node);
    }
    setConnectionPoints(list);
    return nodes;
}

void BROutput::connect(const std::shared_ptr<AVAudioConnectionPoint>& point) {
    auto list = connectionPoints();
    list.push_back(point);
    setConnectionPoints(list);
}

// Hands over one target without reading the present list, unlike connectTo, which adds to it.
void BROutput::setOutputTo(const std::shared_ptr<BRInput>& target, std::int64_t bus,
                           const std::shared_ptr<AVAudioFormat>& format) {
    BRManager::connect(outputNode(), target->inputNode(), 0, busOf(bus), format);
}

void BROutput::setOutputToNext(const std::shared_ptr<BRInput>& target) {
    setOutputTo(target, target->nextInput().bus, BRSettings::audioFormat());
}

std::vector<std::shared_ptr<BRInput>> BROutput::setOutputToInputs(const std::vector<BRInputConnection>& inputs,
                                                                  const std::shared_ptr<AVAudioFormat>& format) {
    // Starts empty, so targets connected earlier are not carried over.
    BRConnectionPoints points;
    std::vector<std::shared_ptr<BRInput>> nodes;
    for (const auto& input : inputs) {
        points.push_back(input.avConnection());
        nodes.push_back(input.node);
    }
    setOutput(points, format);
    return nodes;
}

std::vector<std::shared_ptr<BRInput>> BROutput::setOutputToInputs(const std::vector<BRInputConnection>& inputs) {
    return setOutputToInputs(inputs, BRSettings::audioFormat());
}

void BROutput::setOutput(const BRConnectionPoints& points, const std::shared_ptr<AVAudioFormat>& format) {
    BRManager::connect(outputNode(), points, 0, format);
}

void BROutput::setOutput(const std::shared_ptr<AVAudioConnectionPoint>& point, const std::shared_ptr<AVAudioFormat>& format) {
    setOutput(BRConnectionPoints{point}, format);
}

void BROutput::setOutput(const std::shared_ptr<AVAudioConnectionPoint>& point) { setOutput(point, BRSettings::audioFormat()); }

void BROutput::disconnectOutput() {
    auto node = outputNode();
    // The node must belong to an engine before the shared one is asked to disconnect it.
    if (node && node->engine()) BRManager::engine()->disconnectNodeOutput(node);
}

void BROutput::disconnectOutput(const std::shared_ptr<BRInput>& target) {
    auto targetNode = target ? target->inputNode() : nullptr;
    BRConnectionPoints kept;
    for (const auto& p : connectionPoints()) {
        auto n = p->node();
        // Drops all connections to the target, on whichever of its buses: a mixer fed on buses 0
        // and 2 loses both. Points without a node are kept, so a null target removes nothing.
        if (!n || n != targetNode) kept.push_back(p);
    }
    setConnectionPoints(kept);
}

// A mixer offers its next free bus, anything else bus 0. The bus is looked up but not reserved, so
// two calls with no connection made in between can name the same one.
BRInputConnection BRInput::nextInput() {
    if (auto mixer = std::dynamic_pointer_cast<AVAudioMixerNode>(inputNode())) {
        return input(static_cast<std::int64_t>(mixer->nextAvailableInputBus()));
    }
    return input(0);
}

void BRInput::disconnectInput() {
    auto node = inputNode();
    if (node && node->engine()) BRManager::engine()->disconnectNodeInput(node);
}

void BRInput::disconnectInput(std::int64_t bus) {
    auto node = inputNode();
    if (node && node->engine()) BRManager::engine()->disconnectNodeInput(node, busOf(bus));
}

// shared_from_this needs an object that a shared_ptr already owns and throws otherwise, so this
// cannot be called from a constructor or on an object on the stack.
BRInputConnection BRInput::input(std::int64_t bus) {
    return BRInputConnection(std::static_pointer_cast<BRInput>(shared_from_this()), bus);
}

// Each call makes a new wrapper around the same platform node. disconnectOutput compares platform
// nodes, so a fresh wrapper still finds connections made through an earlier one.
std::shared_ptr<BRInput> BRInput::of(std::shared_ptr<AVAudioNode> node) {
    return std::make_shared<BRPlatformNodeInput>(std::move(node));
}
