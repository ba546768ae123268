#include "platform/foundation/NumberText.hpp"

#include <charconv>
#include <cstdlib>

namespace {

// Shortest round-trip digits of a finite non-zero magnitude, with the decimal exponent of the
// first digit (value = d.ddd × 10^exponent).
template <class F>
void shortestDigits(F magnitude, std::string& digits, int& exponent) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
    std::string text(buffer, result.ptr);
    auto e = text.find('e');
    exponent = std::atoi(text.c_str() + e + 1);
    digits.clear();
    for (std::size_t i = 0; i < e; ++i)
        if (text[i] != '.') digits += text[i];
}

// Exponent form is used below 1e-4 and above the largest power of two up to which every whole
// number is exact in the type (2^53 for double, 2^24 for float).
template <class F>
std::string describe(F value, F exponentAbove) {
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    std::string sign = std::signbit(value) ? "-" : "";
    if (std::isinf(value)) return sign + "inf";
    if (value == 0) return sign + "0.0";
    F magnitude = std::fabs(value);
    std::string digits;
    int exponent = 0;
    shortestDigits(magnitude, digits, exponent);
    if (exponent < -4 || magnitude > exponentAbove) {
        std::string out = sign + digits.substr(0, 1);
        if (digits.size() > 1) out.append(1, '.').append(digits, 1);
        out += exponent < 0 ? "e-" : "e+";
        int e = std::abs(exponent);
        if (e < 10) out += "0";
        return out + std::to_string(e);
    }
    std::string out = sign;
    if (exponent < 0) {
        out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else {
        auto whole = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= whole) {
            out += digits + std::string(whole - digits.size(), '0') + ".0";
        } else {
            out += digits.substr(0, whole) + "." + digits.substr(whole);
        }
    }
    return out;
}

}  // namespace

std::string swiftDescription(double value) { return describe(value, 0x1.0p53); }
std::string swiftDescription(float value) { return describe(value, 0x1.0p24f); }
