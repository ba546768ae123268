#pragma once
// JSON helpers the preset, bank and settings records share. Strict reads throw a decoding error
// naming the key; lenient reads give nothing for a missing key or a value of another kind.
// A whole number written as 1.0 counts as an integer; 0 and 1 are no booleans.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace presetcoding {

inline constexpr std::int64_t NSCoderReadCorruptError = 4864;
inline constexpr std::int64_t NSCoderValueNotFoundError = 4865;

// Throws NSError (NSCocoaErrorDomain) with `what` as its description.
[[noreturn]] void fail(std::int64_t code, const std::string& what);

// Strict: the key must be there, not null, and of the kind.
const nlohmann::json& require(const nlohmann::json& object, const char* key);
std::string requireString(const nlohmann::json& object, const char* key);
std::int64_t requireInteger(const nlohmann::json& object, const char* key);
bool requireBool(const nlohmann::json& object, const char* key);
float requireFloat(const nlohmann::json& object, const char* key);
void requireObject(const nlohmann::json& value, const std::string& what);

// Kind tests on one value.
std::optional<std::int64_t> integerOf(const nlohmann::json& value);
std::optional<float> floatOf(const nlohmann::json& value);

// Lenient: the value under `key` when it is of the kind.
std::optional<std::string> textAt(const nlohmann::json& object, const char* key);
std::optional<std::int64_t> integerAt(const nlohmann::json& object, const char* key);
std::optional<bool> boolAt(const nlohmann::json& object, const char* key);
std::optional<double> numberAt(const nlohmann::json& object, const char* key);
// An array whose every element is an object.
const nlohmann::json* objectsAt(const nlohmann::json& object, const char* key);

// A number as a float; past the float's range it is the largest float of its sign.
float narrowFloat(double value);

// A float as the JSON number of its shortest text, so it is written short ("0.1") and reads back
// to the same float.
double shortestFloat(float value);

}  // namespace presetcoding
