/*
 * Reads typed values out of JSON for the preset records and prepares floats for writing. Strict
 * readers go through `require` and a kind test and throw on failure, while lenient ones return
 * nothing. Both sides share `integerOf` for integers, so they agree on what counts as one.
 */
#include "tessaline/presets/PresetCoding.hpp"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/foundation/NSError.hpp"

namespace presetcoding {

void fail(std::int64_t code, const std::string& what) {
    throw NSError(NSCocoaErrorDomain, code, {{NSLocalizedDescriptionKey, what}});
}

// Null counts as missing. The reference points into `object`, which must outlive it; a value that
// is no object has no keys and fails the same way.
const nlohmann::json& require(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) fail(NSCoderValueNotFoundError, std::string("No value for key \"") + key + "\"");
    return *it;
}

namespace {
// Being `[[noreturn]]` lets callers use the value straight after their check.
[[noreturn]] void mismatch(const char* key, const char* kind) {
    fail(NSCoderReadCorruptError, std::string("Expected ") + kind + " for key \"" + key + "\"");
}
}  // namespace

std::string requireString(const nlohmann::json& object, const char* key) {
    const auto& v = require(object, key);
    if (!v.is_string()) mismatch(key, "a string");
    return v.get<std::string>();
}

// 3.0 reads as 3, while 3.5 is a mismatch. A missing key throws inside `require`, so it keeps its
// own error code.
std::int64_t requireInteger(const nlohmann::json& object, const char* key) {
    const auto n = integerOf(require(object, key));
    if (!n) mismatch(key, "an integer");
    return *n;
}

bool requireBool(const nlohmann::json& object, const char* key) {
    const auto& v = require(object, key);
    if (!v.is_boolean()) mismatch(key, "true or false");
    return v.get<bool>();
}

// A number beyond the float range, such as 1e39, is an error here and is not clamped.
float requireFloat(const nlohmann::json& object, const char* key) {
    const auto f = floatOf(require(object, key));
    if (!f) mismatch(key, "a 32-bit number");
    return *f;
}

void requireObject(const nlohmann::json& value, const std::string& what) {
    if (!value.is_object()) fail(NSCoderReadCorruptError, "Expected an object for " + what);
}

std::optional<std::int64_t> integerOf(const nlohmann::json& value) {
    // Unsigned values come first because the library also reports them as integers. Read directly
    // as signed, 2^63 would turn negative.
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // 2^63 is the first double past the range.
        if (std::isfinite(d) && d == std::trunc(d) && d >= -0x1p63 && d < 0x1p63) return static_cast<std::int64_t>(d);
    }
    return std::nullopt;
}

// Tells a number that fits a float from one that does not, while `narrowFloat` alone would clamp
// both.
std::optional<float> floatOf(const nlohmann::json& value) {
    if (!value.is_number()) return std::nullopt;
    const double d = value.get<double>();
    // Up to half a step past the largest float still rounds to it.
    if (!std::isfinite(d) || std::fabs(d) >= 0x1.ffffffp127) return std::nullopt;
    // Values just past the largest float, but below the limit above, are clamped to it here.
    return narrowFloat(d);
}

std::optional<std::string> textAt(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// Shares `integerOf` with the strict reader, so 1.0 gives 1 and 1.5 gives nothing.
std::optional<std::int64_t> integerAt(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end()) return std::nullopt;
    return integerOf(*it);
}

std::optional<bool> boolAt(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
}

std::optional<double> numberAt(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

// One element that is no object rejects the whole array, while an empty array passes. The pointer
// refers into `object` and is valid only as long as that is unchanged.
const nlohmann::json* objectsAt(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_array()) return nullptr;
    for (const auto& element : *it)
        if (!element.is_object()) return nullptr;
    return &*it;
}

// Clamps before the cast, because converting an out-of-range double to float is undefined. NaN
// fails both comparisons and stays NaN.
float narrowFloat(double value) {
    constexpr double top = std::numeric_limits<float>::max();
    if (value > top) return std::numeric_limits<float>::max();
    if (value < -top) return -std::numeric_limits<float>::max();
    return static_cast<float>(value);
}

// 0.1f widened directly would be written as 0.10000000149011612. Going through its shortest text
// "0.1" gives the double 0.1, which is written short.
double shortestFloat(float value) {
    if (!std::isfinite(value)) return static_cast<double>(value);
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    double shortest = 0;
    std::from_chars(text, end, shortest);
    // Rounding the decimal to double, then to float, can land one float off (7.038531e-26 does);
    // the float's exact value always reads back.
    return static_cast<float>(shortest) == value ? shortest : static_cast<double>(value);
}

}  // namespace presetcoding
