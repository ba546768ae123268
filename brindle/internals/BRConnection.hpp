#pragma once
// The connection model. The framework keeps no graph of its own: a node's destinations are read
// back from the engine (output bus 0 only), and every change re-applies the whole destination list
// through the engine holder's safe connections, in the framework's audio format.
//
// `a >> b` connects a to b's next free input and returns b, so chains read left to right:
// `osc >> filter >> mixer`. Forms: node >> node, node >> {nodes} (buses chosen before anything
// connects), {nodes} >> node (each source asks afresh), node >> input(bus), node >> {inputs},
// node >> connection point.
#include <concepts>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/avfoundation/AVAudioConnectionPoint.hpp"
#include "platform/avfoundation/AVAudioFormat.hpp"
#include "platform/avfoundation/AVAudioNode.hpp"

class BRInput;

// One input bus of one input.
class BRInputConnection {
public:
    BRInputConnection(std::shared_ptr<BRInput> node, std::int64_t bus) : node(std::move(node)), bus(bus) {}
    std::shared_ptr<BRInput> node;
    std::int64_t bus;
    // A new platform point of the input's `inputNode` and the bus, made on every call.
    std::shared_ptr<AVAudioConnectionPoint> avConnection() const;
};

using BRConnectionPoints = std::vector<std::shared_ptr<AVAudioConnectionPoint>>;

// Anything whose output bus 0 can be connected.
class BROutput : public std::enable_shared_from_this<BROutput> {
public:
    virtual ~BROutput() = default;
    virtual std::shared_ptr<AVAudioNode> outputNode() const = 0;

    // The engine's destinations of output bus 0; empty when the node is in no engine.
    BRConnectionPoints connectionPoints() const;
    // Makes the list the complete destination set (points without a node are dropped).
    void setConnectionPoints(const BRConnectionPoints& points);

    // Adds one destination and keeps the others; returns the target.
    template <std::derived_from<BRInput> T>
    std::shared_ptr<T> connect(const std::shared_ptr<T>& target, std::int64_t bus) {
        connectTo(target, bus);
        return target;
    }
    template <std::derived_from<BRInput> T>
    std::shared_ptr<T> connect(const std::shared_ptr<T>& target) {
        connectToNext(target);
        return target;
    }
    std::shared_ptr<BRInput> connect(const BRInputConnection& input);
    // One destination per target, buses chosen before anything is connected.
    template <std::derived_from<BRInput> T>
    const std::vector<std::shared_ptr<T>>& connect(const std::vector<std::shared_ptr<T>>& targets) {
        connectToInputs(nextInputs(targets));
        return targets;
    }
    std::vector<std::shared_ptr<BRInput>> connectToInputs(const std::vector<BRInputConnection>& inputs);
    void connect(const std::shared_ptr<AVAudioConnectionPoint>& point);

    // Replaces the destinations. A null format is passed on as it is.
    template <std::derived_from<BRInput> T>
    std::shared_ptr<T> setOutput(const std::shared_ptr<T>& target, std::int64_t bus,
                                 const std::shared_ptr<AVAudioFormat>& format) {
        setOutputTo(target, bus, format);
        return target;
    }
    template <std::derived_from<BRInput> T>
    std::shared_ptr<T> setOutput(const std::shared_ptr<T>& target) {
        setOutputToNext(target);
        return target;
    }
    template <std::derived_from<BRInput> T>
    const std::vector<std::shared_ptr<T>>& setOutput(const std::vector<std::shared_ptr<T>>& targets,
                                                     const std::shared_ptr<AVAudioFormat>& format) {
        setOutputToInputs(nextInputs(targets), format);
        return targets;
    }
    std::vector<std::shared_ptr<BRInput>> setOutputToInputs(const std::vector<BRInputConnection>& inputs,
                                                            const std::shared_ptr<AVAudioFormat>& format);
    std::vector<std::shared_ptr<BRInput>> setOutputToInputs(const std::vector<BRInputConnection>& inputs);
    void setOutput(const BRConnectionPoints& points, const std::shared_ptr<AVAudioFormat>& format);
    void setOutput(const std::shared_ptr<AVAudioConnectionPoint>& point, const std::shared_ptr<AVAudioFormat>& format);
    void setOutput(const std::shared_ptr<AVAudioConnectionPoint>& point);

    void disconnectOutput();
    // Removes every destination on the target's input node, on all its buses.
    void disconnectOutput(const std::shared_ptr<BRInput>& target);

private:
    template <class T>
    static std::vector<BRInputConnection> nextInputs(const std::vector<std::shared_ptr<T>>& targets);
    void connectTo(const std::shared_ptr<BRInput>& target, std::int64_t bus);
    void connectToNext(const std::shared_ptr<BRInput>& target);
    void setOutputTo(const std::shared_ptr<BRInput>& target, std::int64_t bus, const std::shared_ptr<AVAudioFormat>& format);
    void setOutputToNext(const std::shared_ptr<BRInput>& target);
};

// Anything that accepts connections.
class BRInput : public BROutput {
public:
    virtual std::shared_ptr<AVAudioNode> inputNode() const { return outputNode(); }
    // A platform mixer's next available bus, bus 0 for any other node.
    virtual BRInputConnection nextInput();
    virtual void disconnectInput();
    virtual void disconnectInput(std::int64_t bus);
    virtual BRInputConnection input(std::int64_t bus);

    // A platform node used directly as a source or target, with all defaults.
    static std::shared_ptr<BRInput> of(std::shared_ptr<AVAudioNode> node);
};

template <class T>
std::vector<BRInputConnection> BROutput::nextInputs(const std::vector<std::shared_ptr<T>>& targets) {
    std::vector<BRInputConnection> inputs;
    inputs.reserve(targets.size());
    for (const auto& t : targets) inputs.push_back(t->nextInput());
    return inputs;
}

template <std::derived_from<BROutput> L, std::derived_from<BRInput> R>
std::shared_ptr<R> operator>>(const std::shared_ptr<L>& left, const std::shared_ptr<R>& right) {
    return left->BROutput::connect(right);
}

template <std::derived_from<BROutput> L, std::derived_from<BRInput> R>
const std::vector<std::shared_ptr<R>>& operator>>(const std::shared_ptr<L>& left, const std::vector<std::shared_ptr<R>>& right) {
    return left->BROutput::connect(right);
}

template <std::derived_from<BROutput> L, std::derived_from<BRInput> R>
std::shared_ptr<R> operator>>(const std::vector<std::shared_ptr<L>>& left, const std::shared_ptr<R>& right) {
    for (const auto& l : left) l->BROutput::connect(right);
    return right;
}

template <std::derived_from<BROutput> L>
std::shared_ptr<BRInput> operator>>(const std::shared_ptr<L>& left, const BRInputConnection& right) {
    return left->BROutput::connect(right);
}

template <std::derived_from<BROutput> L>
std::vector<std::shared_ptr<BRInput>> operator>>(const std::shared_ptr<L>& left, const std::vector<BRInputConnection>& right) {
    return left->BROutput::connectToInputs(right);
}

template <std::derived_from<BROutput> L>
void operator>>(const std::shared_ptr<L>& left, const std::shared_ptr<AVAudioConnectionPoint>& right) {
    left->BROutput::connect(right);
}
