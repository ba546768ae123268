#pragma once
// Reads a whole file as ASCII text, as the sound database and the SFZ reader need it: a byte of
// 0x80 or above fails the read.
#include <cstdint>
#include <optional>
#include <string>

// Nothing when the file cannot be read or is not ASCII; `error` then says which and why.
std::optional<std::string> readASCIIFile(const std::string& path, std::string& error);

// An optional "+" or "-" and decimal digits only, within 64 bits; nothing otherwise.
std::optional<std::int64_t> parseDecimalInt64(const std::string& text);
