#pragma once
// The instrument's forty parameters, addressed by raw value (also the audio-unit address). Every
// property of a parameter is read from one table in BaseParameter.cpp, so the parameter tree,
// the display texts and the plug-in's port list cannot drift apart.
// Also the small choices the screens offer: velocity taper, tempo-relative rate, root panel.
#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

class BaseParameter {
public:
    enum Value : int {
        mainVolume = 0,
        layer1Volume,
        layer2Volume,
        layer1Sound,
        layer2Sound,
        verbEnable,
        verbSize,
        verbMix,
        limiterAmount,
        autopanAmount,
        delayEnable,
        delayTime,
        delayFeedback,
        delayMix,
        monoEnable,
        glideTime,
        attack,
        decay,
        sustain,
        release,
        phaserEnable,
        phaserSpeed,
        phaserFeedback,
        phaserNotch,
        layer1Semi,
        layer2Semi,
        layer1Detune,
        layer2Detune,
        layer1Pan,
        layer2Pan,
        filterEnable,
        filterCutoff,
        filterRez,
        filterTracking,
        filterAttack,
        filterDecay,
        filterSustain,
        filterRelease,
        filterStength,
        tremoloDepth,
    };
    static constexpr int count = 40;

    constexpr BaseParameter(Value value) : value_(value) {}
    static std::optional<BaseParameter> fromRaw(int raw);
    static std::array<BaseParameter, count> allCases();
    constexpr int rawValue() const { return value_; }
    constexpr Value value() const { return value_; }
    friend constexpr bool operator==(BaseParameter, BaseParameter) = default;

    // The key string ("volumeControl" for mainVolume).
    std::string identifier() const;
    std::string displayName() const;
    // For the two layer sounds, the sound number.
    float defaultNormalizedValue() const;
    // Through the parameter's range and taper, rounded for the switches and layer sounds.
    double denormalize(float normalized) const;
    // Meaningless for the layer sounds, whose value is the sound number itself.
    double defaultValue() const;
    // The text shown beside a control.
    std::string displayValue(float normalized) const;

    double lowerBound() const;
    double upperBound() const;
    double taper() const;

    // Whether the value is a sound number (the two layer sounds) rather than a normalized one.
    bool isSoundNumber() const;
    // The range of the value that crosses interfaces: 0 … 1, or the sound numbers.
    float minimumValue() const;
    float maximumValue() const;
    // A value from outside (a port, a state, a preset, a host's event) as the instrument takes it:
    // within that range; a value that is not finite gives the default.
    float clamped(float value) const;

private:
    Value value_;
};

template <>
struct std::hash<BaseParameter> {
    std::size_t operator()(BaseParameter p) const noexcept { return std::hash<int>()(p.rawValue()); }
};

class VelocityTaper {
public:
    enum Value : int { soft = 0, normal = 1, hard = 2 };
    constexpr VelocityTaper(Value value) : value_(value) {}
    static std::optional<VelocityTaper> fromRaw(int raw) {
        if (raw < soft || raw > hard) return std::nullopt;
        return VelocityTaper(static_cast<Value>(raw));
    }
    static constexpr std::array<VelocityTaper, 3> allCases() { return {soft, normal, hard}; }
    constexpr int rawValue() const { return value_; }
    friend constexpr bool operator==(VelocityTaper, VelocityTaper) = default;

private:
    Value value_;
};

class Rate {
public:
    enum Value : int {
        eightBars = 0,
        fourBars,
        threeBars,
        twoBars,
        bar,
        half,
        halfTriplet,
        quarter,
        quarterTriplet,
        eighth,
        eighthTriplet,
        sixteenth,
        sixteenthTriplet,
        thirtySecondth,
        sixtyFourth,
    };
    constexpr Rate(Value value) : value_(value) {}
    static std::optional<Rate> fromRaw(int raw) {
        if (raw < eightBars || raw > sixtyFourth) return std::nullopt;
        return Rate(static_cast<Value>(raw));
    }
    constexpr int rawValue() const { return value_; }
    friend constexpr bool operator==(Rate, Rate) = default;
    // "8 bars" … "1/64 note".
    std::string description() const;

private:
    Value value_;
};

enum class ChildView : int { mainView = 0, presetsView = 1, moreView = 2, aboutView = 3 };

// The whole part of x · 100 (toward zero) and "%": 0.777 → "77%".
std::string percentString(float x);
std::string percentString(double x);
// x printed with "%.0<places>f".
std::string decimalString(double x, int places);
