/*
 * Stores a parameter's value, announces changes to it and turns it into text and back. Reading,
 * formatting and parsing first ask findHook for the nearest callback on the parameter or a group
 * above it, and use the parameter's own data only when there is none. The setters funnel into the
 * four-argument setValue, which stores first, then tells the implementor, then the observers from
 * the parameter up to the root.
 */
#include "platform/audiotoolbox/AUParameter.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/audiotoolbox/AUParameterGroup.hpp"

std::optional<AudioUnitParameterUnit> AudioUnitParameterUnitFromRaw(int raw) {
    // CustomUnit must stay the last enumerator, as it is the upper bound here: 26 converts, while
    // 27 and -1 give nullopt.
    if (raw < 0 || raw > static_cast<int>(AudioUnitParameterUnit::CustomUnit)) return std::nullopt;
    return static_cast<AudioUnitParameterUnit>(raw);
}

AUParameter::AUParameter(std::string identifier, std::string name, AUParameterAddress address, AUValue min,
                         AUValue max, AudioUnitParameterUnit unit, std::optional<std::string> unitName,
                         AudioUnitParameterOptions flags, std::optional<std::vector<std::string>> valueStrings,
                         std::optional<std::vector<AUParameterAddress>> dependentParameters)
    : AUParameterNode(std::move(identifier), std::move(name)),
      address_(address), min_(min), max_(max), unit_(unit), unitName_(std::move(unitName)), flags_(flags),
      valueStrings_(std::move(valueStrings)), dependents_(std::move(dependentParameters)) {
    // A new parameter starts at 0, or at the nearer end of a range that excludes 0.
    AUValue v = 0;
    // With a range of 20 to 100 the start is 20, with -10 to -5 it is -5. Reversed or NaN bounds
    // fail the test and leave 0.
    if (min_ <= max_) v = v < min_ ? min_ : (v > max_ ? max_ : v);
    value_.store(v, std::memory_order_relaxed);
}

AUValue AUParameter::value() const {
    if (auto* provider = findHook(&AUParameterNode::valueProvider_))
        return (*provider)(const_cast<AUParameter*>(this));
    return value_.load(std::memory_order_relaxed);
}

void AUParameter::setValue(AUValue value) { setValue(value, 0); }

void AUParameter::setValue(AUValue value, AUParameterObserverToken originator) {
    setValue(value, originator, 0, AUParameterAutomationEventType::Value);
}

void AUParameter::setValue(AUValue value, AUParameterObserverToken originator, std::uint64_t,
                           AUParameterAutomationEventType eventType) {
    // Touch and Release leave the stored value and the implementor alone, yet the observers below
    // are still called with the value passed in.
    if (eventType == AUParameterAutomationEventType::Value) {
        value_.store(value, std::memory_order_relaxed);
        if (auto* observer = findHook(&AUParameterNode::valueObserver_)) (*observer)(this, value);
    }
    // The originator's token is compared in each list on the way up, so an observer on a group can
    // be the one skipped.
    for (const AUParameterNode* n = this; n; n = n->parent_)
        n->observers_.forEach([&](std::uint64_t token, const AUParameterObserver& o) {
            if (token != originator) o(address_, value);
        });
}

std::string AUParameter::stringFromValue(const AUValue* value) const {
    if (auto* cb = findHook(&AUParameterNode::stringFromValue_)) return (*cb)(const_cast<AUParameter*>(this), value);
    AUValue v = value ? *value : this->value();
    if (valueStrings_ && unit_ == AudioUnitParameterUnit::Indexed) {
        // Strings count from the minimum: with min 1, a value of 2.6 rounds to index 2, the third
        // string. An index outside the list falls through to the number.
        long i = std::lround(v - min_);
        if (i >= 0 && static_cast<std::size_t>(i) < valueStrings_->size()) return (*valueStrings_)[i];
    }
    // The largest finite float has 39 digits before the point, so sign, point, three decimals and
    // terminator still fit in 64.
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(v));
    return text;
}

AUValue AUParameter::valueFromString(const std::string& string) const {
    if (auto* cb = findHook(&AUParameterNode::valueFromString_)) return (*cb)(const_cast<AUParameter*>(this), string);
    // Unlike stringFromValue this doesn't ask for the Indexed unit. Of duplicate strings the first
    // wins, and text that is neither a listed string nor a number gives 0 from strtof.
    if (valueStrings_)
        for (std::size_t i = 0; i < valueStrings_->size(); ++i)
            if ((*valueStrings_)[i] == string) return min_ + static_cast<AUValue>(i);
    return std::strtof(string.c_str(), nullptr);
}
