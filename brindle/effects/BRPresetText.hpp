#pragma once
// One line of a printed preset: the label and the value with three decimals ("%0.3f").
#include <cstdio>
#include <string>

inline std::string BRPresetLine(const std::string& label, double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%0.3f", value);
    return label + text;
}
