/*
 * Describes the leaf of the parameter tree, with the units and flag bits that qualify it.
 * Everything but the value is set in the constructor and has no setter, so the descriptive getters
 * hand out plain members, some by reference, which last as long as the parameter. The value alone
 * changes afterwards, and reads of it go through value() so that a provider can answer instead.
 */
#pragma once
// One automatable parameter. Its value lives in the parameter (as an atomic float) unless an
// implementor's value provider answers for it. Setting a value stores it, calls the nearest
// implementor value observer, then every other party's observer on the parameter and the groups
// above it, except the originator's; nothing is clamped (the implementor owns the range).
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/audiotoolbox/AUParameterNode.hpp"

// The numbers are spelled out because AudioUnitParameterUnitFromRaw casts raw integers straight to
// this type. They must stay contiguous from 0, since that function checks just the two ends of the
// range.
enum class AudioUnitParameterUnit : std::uint32_t {
    Generic = 0, Indexed = 1, Boolean = 2, Percent = 3, Seconds = 4, SampleFrames = 5, Phase = 6, Rate = 7,
    Hertz = 8, Cents = 9, RelativeSemiTones = 10, MIDINoteNumber = 11, MIDIController = 12, Decibels = 13,
    LinearGain = 14, Degrees = 15, EqualPowerCrossfade = 16, MixerFaderCurve1 = 17, Pan = 18, Meters = 19,
    AbsoluteCents = 20, Octaves = 21, BPM = 22, Beats = 23, Milliseconds = 24, Ratio = 25, CustomUnit = 26,
};
std::optional<AudioUnitParameterUnit> AudioUnitParameterUnitFromRaw(int raw);

using AudioUnitParameterOptions = std::uint32_t;
constexpr AudioUnitParameterOptions kAudioUnitParameterFlag_CFNameRelease = 1u << 4;
constexpr AudioUnitParameterOptions kAudioUnitParameterFlag_OmitFromPresets = 1u << 13;
constexpr AudioUnitParameterOptions kAudioUnitParameterFlag_PlotHistory = 1u << 14;
constexpr AudioUnitParameterOptions kAudioUnitParameterFlag_MeterReadOnly = 1u << 15;
// The five constants shifted by 16 are values 1 to 5 of one three-bit field, not separate bits:
// SquareRoot | Squared equals Cubed (1 | 2 = 3). Mask with 7u << 16 and compare, rather than
// testing a single bit. DisplayLogarithmic lies outside this field, on bit 22.
constexpr AudioUnitParameterOptions kAudioUnitParameterFlag_DisplaySquareRoot = 1u << 16;
constexpr AudioUnitParameterOptions kAudioUnitParameterFlag_DisplaySquared = 2u << 16;
constexpr AudioUnitParameterOptions kAudioUnitParameterFlag_DisplayCubed = 3u << 16;
constexpr AudioUnitParameterOptions kAudioUnitParameterFlag_DisplayCubeRoot = 4u << 16;
constexpr AudioUnitParameterOptions kAudioUnitParameterFlag_DisplayExponential = 5u << 16;
constexpr AudioUnitParameterOptions kAudioUnitParameterFlag_HasClump = 1u << 20;
constexpr AudioUnitParameterOptions kAudioUnitParameterFlag_ValuesHaveStrings = 1u << 21;
constexpr AudioUnitParameterOptions kAudioUnitParameterFlag_DisplayLogarithmic = 1u << 22;
constexpr AudioUnitParameterOptions kAudioUnitParameterFlag_IsHighResolution = 1u << 23;
constexpr AudioUnitParameterOptions kAudioUnitParameterFlag_NonRealTime = 1u << 24;
constexpr AudioUnitParameterOptions kAudioUnitParameterFlag_CanRamp = 1u << 25;
constexpr AudioUnitParameterOptions kAudioUnitParameterFlag_ExpertMode = 1u << 26;
constexpr AudioUnitParameterOptions kAudioUnitParameterFlag_IsReadable = 1u << 30;
// The unsigned 1u matters here, as bit 31 is the sign bit of a 32-bit int.
constexpr AudioUnitParameterOptions kAudioUnitParameterFlag_IsWritable = 1u << 31;

class AUParameter : public AUParameterNode {
public:
    AUParameterAddress address() const { return address_; }
    AUValue minValue() const { return min_; }
    AUValue maxValue() const { return max_; }
    AudioUnitParameterUnit unit() const { return unit_; }
    const std::optional<std::string>& unitName() const { return unitName_; }
    AudioUnitParameterOptions flags() const { return flags_; }
    const std::optional<std::vector<std::string>>& valueStrings() const { return valueStrings_; }
    const std::optional<std::vector<AUParameterAddress>>& dependentParameters() const { return dependents_; }

    // The implementor's value provider when there is one, else the stored value.
    AUValue value() const;
    void setValue(AUValue value);
    // The originator is the token its observer got from tokenByAddingParameterObserver; that
    // observer is left out of the round of calls.
    void setValue(AUValue value, AUParameterObserverToken originator);
    // With the default event type this is a full change of value. Touch or Release only notifies
    // observers, so a gesture can be reported without storing anything.
    void setValue(AUValue value, AUParameterObserverToken originator, std::uint64_t hostTime,
                  AUParameterAutomationEventType eventType = AUParameterAutomationEventType::Value);

    // The implementor's callback; else the value string of an indexed parameter; else "%.3f".
    std::string stringFromValue(const AUValue* value) const;
    // Inverse of stringFromValue where the strings are distinct: with min 0 and strings "Off",
    // "On", the text "On" gives 1. The result is returned, not set.
    AUValue valueFromString(const std::string& string) const;

    AUParameter(std::string identifier, std::string name, AUParameterAddress address, AUValue min, AUValue max,
                AudioUnitParameterUnit unit, std::optional<std::string> unitName, AudioUnitParameterOptions flags,
                std::optional<std::vector<std::string>> valueStrings,
                std::optional<std::vector<AUParameterAddress>> dependentParameters);

private:
    AUParameterAddress address_;
    // Used for the starting value and as the base of the value strings' indices; setValue doesn't
    // consult them.
    AUValue min_, max_;
    AudioUnitParameterUnit unit_;
    std::optional<std::string> unitName_;
    AudioUnitParameterOptions flags_;
    // Entry i names the value min_ + i. An absent list and an empty one both end in plain number
    // formatting.
    std::optional<std::vector<std::string>> valueStrings_;
    std::optional<std::vector<AUParameterAddress>> dependents_;
    // Atomic so that one thread can set while another reads without a torn float. The accesses are
    // relaxed, so they order no other memory between the threads.
    std::atomic<AUValue> value_{0};
};
