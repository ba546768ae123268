#pragma once
// Writes preset files for the platform's sampler instrument unit ('aumu' 'samp' 'appl'): an XML
// property list with one layer per sample description, each layer one key zone over a sample file
// named in the file references. The text is built here, entry by entry, so keys keep their order
// and numbers their exact form: reals in their shortest form with ".0" for whole values, integer
// scales as reals without a fraction, two fixed texts. A description is a dictionary with
// "filename" (string), "rootnote", "startnote" and "endnote" (numbers; a value that is no whole
// number in 0...255 counts as absent) and "triggerMode" (a `SampleTriggerMode` raw value).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

class SampleTriggerMode {
public:
    enum Value : int { Hold, Trigger, Loop, Repeat };
    constexpr SampleTriggerMode(Value value) : value_(value) {}
    // Exactly "hold", "trigger", "loop" or "repeat".
    static std::optional<SampleTriggerMode> fromRaw(std::string_view raw);
    std::string rawValue() const;
    constexpr Value value() const { return value_; }
    friend constexpr bool operator==(SampleTriggerMode, SampleTriggerMode) = default;

private:
    Value value_;
};

template <>
struct std::hash<SampleTriggerMode> {
    std::size_t operator()(SampleTriggerMode mode) const noexcept { return std::hash<int>()(mode.value()); }
};

class BRAUPresetBuilder {
public:
    BRAUPresetBuilder() = delete;

    // Writes the preset to `path` (whole, through a temporary name, so a failed write leaves the
    // file there as it was) or logs why not. A missing attack or release is 0, the default
    // envelope's time; a list that makes no layer writes one default layer with no zones.
    static void createAUPreset(const std::vector<nlohmann::json>& dict, const std::string& path,
                               const std::string& instrumentName, std::optional<double> attack,
                               std::optional<double> release);
    // The whole preset text. With `layers` empty, one default layer is built from the other
    // pieces (an empty piece takes its default; `zones` goes in unchanged).
    static std::string buildInstrument(const std::string& name, const std::string& connections,
                                       const std::string& envelopes, const std::string& filter,
                                       const std::string& lfos, const std::string& zones, const std::string& filerefs,
                                       const std::string& layers);
    static nlohmann::json generateDictionary(std::int64_t rootNote, const std::string& filename,
                                             std::int64_t startNote, std::int64_t endNote);
};
