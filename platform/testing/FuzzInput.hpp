#pragma once
// What the fuzz targets share. An input larger than kMaxFuzzInput is refused, so a target's memory
// stays bounded by what its reader makes of a small file. Readers that need a path find the input
// in a file of the process's temporary folder, written afresh for every input under one name.
// Targets hold an OSLogCapture while an input runs, so a run prints only what the fuzzer reports.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/foundation/NSPathUtilities.hpp"
#include "platform/foundation/OSLog.hpp"

inline constexpr std::size_t kMaxFuzzInput = 1 << 20;

// The input as the file `name` of this process's temporary folder; its path.
inline std::string writeFuzzInput(const std::string& name, const std::uint8_t* data, std::size_t size) {
    const std::string path = NSTemporaryDirectory() + name;
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return path;
}
