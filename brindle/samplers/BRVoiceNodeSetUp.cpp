/*
 * Makes a voice node's unit and moves property values into it by two routes. Set-up writes values
 * straight to the unit by address and fills the handle array on the way; a later edit goes through
 * its handle where the address lies within that array. The array is therefore indexed by parameter
 * address, and set-up has to come before the first edit.
 */
#include "brindle/samplers/BRVoiceNodeSetUp.hpp"

#include "brindle/internals/AUParameterExt.hpp"
#include "brindle/internals/BRLog.hpp"

std::shared_ptr<AUAudioUnit> BRInstantiateVoiceNodeUnit(BRNode& node, const AudioComponentDescription& description) {
    std::shared_ptr<AUAudioUnit> adopted;
    // The result leaves through a local captured by reference, so the callback has to run before
    // BRInstantiate returns. A null unit leaves the node untouched and the result null.
    BRInstantiate(description, [&](std::shared_ptr<AVAudioUnit> unit, std::optional<NSError>) {
        if (!unit) return;
        node.setAvAudioUnit(unit);
        node.setAvAudioNode(unit);
        adopted = unit->auAudioUnit();
    });
    return adopted;
}

void BRSendVoiceNodeValues(BRAudioUnitBase* unit, std::span<const char* const> handleIdentifiers,
                           std::span<std::shared_ptr<AUParameter>> handles,
                           std::span<const AUParameterAddress> sendOrder, std::span<const double> values,
                           const std::source_location& where) {
    auto tree = unit ? unit->parameterTree() : nullptr;
    if (!tree) {
        BRLog(BRLogFirst("Parameter Tree Failed", where));
        return;
    }
    for (std::size_t a = 0; a < handles.size() && a < handleIdentifiers.size(); ++a)
        handles[a] = AUParameterTreeExt::parameterForKey(*tree, handleIdentifiers[a]);
    for (AUParameterAddress a : sendOrder)
        if (a < values.size()) unit->setParameterImmediatelyWithAddress(a, static_cast<AUValue>(values[a]));
}

void BRSendVoiceNodeProperty(BRAudioUnitBase* unit, std::span<const std::shared_ptr<AUParameter>> handles,
                             AUParameterAddress address, double oldValue, double value) {
    if (value == oldValue || !unit) return;
    if (address < handles.size()) {
        if (handles[address]) handles[address]->setValue(static_cast<AUValue>(value));
    } else {
        unit->setParameterWithAddress(address, static_cast<AUValue>(value));
    }
}
