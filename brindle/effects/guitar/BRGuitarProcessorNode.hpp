#pragma once
// The guitar-processor nodes over their older units (the unit keeps its kernel inside). Creation:
// the values are stored unchanged and `rampDuration` takes BRSettings::rampDuration(); the unit
// class is registered as "Local BR<name>", version 0xFFFFFFFF, instantiated, attached to the
// shared engine and adopted (only a unit of the node's class becomes `internalAU`); the input, if
// any, is connected. Without a unit or tree "Parameter Tree Failed" is logged; otherwise the
// parameter objects are looked up by identifier and every value goes through the unit's own
// property setter (at once, clamped there) in address order.
//
// A property assignment that changes the value goes to the parameter object (a ramp) once the
// unit is set up, else to the unit's property setter; the node keeps the value as given.
// `rampDuration` goes to the unit's own ramp duration.
#include <array>
#include <memory>
#include <source_location>
#include <string>
#include <vector>

#include "brindle/internals/AUParameterExt.hpp"
#include "brindle/internals/BRComponent.hpp"
#include "brindle/internals/BRLog.hpp"
#include "brindle/internals/BRNode.hpp"
#include "brindle/internals/BRSettings.hpp"

template <class Node, class Unit, std::size_t N>
class BRGuitarProcessorNode : public BRNode, public BRToggleable {
public:
    using BRAudioUnitType = Unit;
    using UnitSetter = void (Unit::*)(float);

    static AudioComponentDescription ComponentDescription() { return BRComponentDescription::effect(Node::subtype); }
    static std::string registrationName() { return std::string("Local BR") + Node::typeName; }

    const std::shared_ptr<Unit>& internalAU() const { return internalAU_; }
    std::shared_ptr<AUParameter> parameter(std::size_t index) const { return parameters_.at(index); }

    double rampDuration() const { return rampDuration_; }
    void setRampDuration(double seconds) {
        if (internalAU_) internalAU_->setRampDuration(seconds);
        rampDuration_ = seconds;
    }

    bool isStarted() const override { return internalAU_ && internalAU_->isPlaying(); }
    void start() override {
        if (internalAU_) internalAU_->start();
    }
    void stop() override {
        if (internalAU_) internalAU_->stop();
    }

protected:
    struct Key {
        explicit Key() = default;
    };
    explicit BRGuitarProcessorNode(const std::array<double, N>& values)
        : values_(values), rampDuration_(BRSettings::rampDuration()) {}

    double value(std::size_t index) const { return values_[index]; }
    void setValue(std::size_t index, double v) {
        if (v != values_[index] && internalAU_) {
            if (internalAU_->isSetUp()) {
                if (parameters_[index]) parameters_[index]->setValue(static_cast<AUValue>(v));
            } else {
                (internalAU_.get()->*Node::kSetters[index])(static_cast<float>(v));
            }
        }
        values_[index] = v;
    }

    // Logged under the node's file and initialiser, with the line of the call.
    void logFailure(const std::string& message, std::source_location where = std::source_location::current()) const {
        if (!BRLogIsEnabled()) return;
        BRLogWrite(BRLogHandle::general(), OSLogType::info, std::string("BR") + Node::typeName + ".cpp",
                   Node::initializerName, where.line(), message);
    }

    // Registration, instantiation, adoption, connection, lookup and the initial values. Returns
    // whether the initial values were sent.
    bool setUp(const std::shared_ptr<BRNode>& input) {
        AUAudioUnit::registerSubclass<Unit>(ComponentDescription(), registrationName(), BRComponentVersion);
        std::weak_ptr<BRNode> weakSelf = std::static_pointer_cast<BRNode>(shared_from_this());
        BRInstantiate(ComponentDescription(), [&](std::shared_ptr<AVAudioUnit> avUnit, std::optional<NSError>) {
            if (!avUnit) return;
            auto self = weakSelf.lock();
            if (!self) {
                logFailure("Error: self is nil");
                return;
            }
            setAvAudioUnit(avUnit);
            setAvAudioNode(avUnit);
            internalAU_ = std::dynamic_pointer_cast<Unit>(avUnit->auAudioUnit());
            if (input) input->BROutput::connect(std::static_pointer_cast<BRInput>(self));
        });
        auto tree = internalAU_ ? internalAU_->parameterTree() : nullptr;
        if (!tree) {
            logFailure("Parameter Tree Failed");
            return false;
        }
        for (std::size_t i = 0; i < N; ++i)
            parameters_[i] = AUParameterTreeExt::parameterForKey(*tree, Unit::parameterIdentifier(i));
        for (std::size_t i = 0; i < N; ++i) (internalAU_.get()->*Node::kSetters[i])(static_cast<float>(values_[i]));
        return true;
    }

    std::shared_ptr<Unit> internalAU_;

private:
    std::array<double, N> values_;
    std::array<std::shared_ptr<AUParameter>, N> parameters_;
    double rampDuration_;
};
