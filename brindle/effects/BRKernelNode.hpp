#pragma once
// The kernel-backed node: a node over its own registered audio unit, whose kernel does the signal
// work. One pattern for every such node, driven by its table entry (BRKernelNodeInfo):
//
// Creation (`create`), in this order: the values are stored unchanged and `rampDuration` takes
// BRSettings::rampDuration(); the unit class is registered again as "Local BR<name>", version
// 0xFFFFFFFF; the unit is instantiated (in process, so the completion runs before the call
// returns), attached to the shared engine and adopted as the node's unit and node; the input, if
// any, is connected to the node's next input. Without a unit or tree "Parameter Tree Failed" is
// logged; otherwise each parameter object is looked up by identifier and every value is sent
// at once (not ramped) in address order.
//
// A property assignment that changes the value goes to the parameter object (a ramped change of
// the kernel) while the unit is set up, else at once to its address; the property keeps the value
// as given, while the kernel holds it within its own bounds. `rampDuration` is sent on every
// assignment to the ramp-duration address. Without a unit the node keeps its values and start and
// stop do nothing. The node's teardown neither stops the kernel nor detaches the unit.
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <vector>

#include "brindle/effects/BRKernelEffectAudioUnit.hpp"
#include "brindle/effects/BRKernelNodeInfo.hpp"
#include "brindle/internals/BRComponent.hpp"
#include "brindle/internals/BRNode.hpp"
#include "platform/audiotoolbox/AUParameter.hpp"

class BRKernelNode : public BRNode, public BRToggleable {
public:
    BRKernelNode(const BRKernelNode&) = delete;
    BRKernelNode& operator=(const BRKernelNode&) = delete;

    const BRKernelNodeInfo& info() const { return info_; }
    // The adopted unit; null when instantiation gave none of the node's class.
    const std::shared_ptr<BRAudioUnitBase>& unit() const { return unit_; }

    double rampDuration() const { return rampDuration_; }
    virtual void setRampDuration(double seconds);

    bool isStarted() const override { return unit_ && unit_->isPlaying(); }
    void start() override;
    void stop() override;

    // By position in the table entry (address order).
    double value(std::size_t index) const { return values_.at(index); }
    virtual void setValue(std::size_t index, double value);
    const std::shared_ptr<AUParameter>& parameter(std::size_t index) const { return parameters_.at(index); }
    // By identifier (a name that is not in the entry stops the program).
    double value(std::string_view identifier) const { return value(info_.indexOf(identifier)); }
    void setValue(std::string_view identifier, double v) { setValue(info_.indexOf(identifier), v); }

protected:
    // Only node classes make nodes, through `create`.
    struct Key {
        explicit Key() = default;
    };
    // Values in address order; missing ones take the table's defaults.
    BRKernelNode(const BRKernelNodeInfo& info, std::vector<double> values);

    // Registration, instantiation, adoption, connection, lookup and the initial push.
    void setUp(const std::shared_ptr<BRNode>& input);
    // Inside the instantiation completion, after adoption and before the input is connected.
    virtual void unitAdoptedBeforeConnecting() {}
    // Inside the instantiation completion, after the input is connected.
    virtual void unitAdopted() {}
    // After a failed lookup check; the plain nodes look up and push every parameter.
    virtual bool looksUpParameters() const { return true; }
    virtual void pushInitialValues();
    virtual void registerUnitClass() const = 0;
    virtual std::shared_ptr<BRAudioUnitBase> adopt(const std::shared_ptr<AUAudioUnit>& unit) const = 0;
    // Logged under the node's file and initialiser, with the line of the call.
    void logFailure(const std::string& message, std::source_location where = std::source_location::current()) const;
    void sendImmediately(std::size_t index, double value);
    // What the unit is sent for a value the node stores (the value itself, narrowed).
    virtual AUValue unitValue(std::size_t, double value) const { return static_cast<AUValue>(value); }

    std::vector<double> values_;

private:
    const BRKernelNodeInfo& info_;
    std::shared_ptr<BRAudioUnitBase> unit_;
    std::vector<std::shared_ptr<AUParameter>> parameters_;
    double rampDuration_;
};

// The node class `Node` (named by its `typeName`, "Phaser" for BRPhaser) over its own unit class.
template <class Node, class Unit = BRKernelAudioUnit<Node>>
class BRKernelEffect : public BRKernelNode {
public:
    using BRAudioUnitType = Unit;

    static const BRKernelNodeInfo& Spec() {
        static const BRKernelNodeInfo& info = BRKernelNodeInfo::named(Node::typeName);
        return info;
    }
    static const AudioComponentDescription& ComponentDescription() {
        static const AudioComponentDescription desc = Spec().componentDescription();
        return desc;
    }
    std::shared_ptr<Unit> internalAU() const { return std::static_pointer_cast<Unit>(unit()); }

protected:
    explicit BRKernelEffect(std::vector<double> values) : BRKernelNode(Spec(), std::move(values)) {}

    template <class... Args>
    static std::shared_ptr<Node> make(const std::shared_ptr<BRNode>& input, Args&&... args) {
        auto node = std::make_shared<Node>(Key{}, std::forward<Args>(args)...);
        node->setUp(input);
        return node;
    }

    void registerUnitClass() const override {
        AUAudioUnit::registerSubclass<Unit>(ComponentDescription(), Spec().registrationName(), BRComponentVersion);
    }
    std::shared_ptr<BRAudioUnitBase> adopt(const std::shared_ptr<AUAudioUnit>& unit) const override {
        return std::dynamic_pointer_cast<Unit>(unit);
    }
};

// Declares a node class whose every member comes from the pattern: `name`, the property pair of
// each parameter and `create` with the parameters in address order are written by the node.
#define BR_KERNEL_NODE_PARAMETER(property, Property, index)                                          \
    double property() const { return value(index); }                                               \
    void set##Property(double v) { setValue(index, v); }                                            \
    std::shared_ptr<AUParameter> property##Parameter() const { return parameter(index); }          \
    static ClosedRange<double> property##Range() { return Spec().parameters[index].range(); }      \
    static double default##Property() { return Spec().parameters[index].defaultValue; }
