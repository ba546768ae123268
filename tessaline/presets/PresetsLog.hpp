#pragma once
// The presets code's messages: one line each on standard output, prefixed "deboog: ".
#include <cstdio>
#include <string_view>

inline void deboog(std::string_view line) {
    std::printf("deboog: %.*s\n", static_cast<int>(line.size()), line.data());
    std::fflush(stdout);
}
