#pragma once
// Hop sizes and peak counts arrive as signed integers but the trackers take unsigned 32-bit
// values: one outside 0 … 4,294,967,295 is clamped into that range, with a log line naming it.
#include <cstdint>
#include <source_location>

std::uint32_t BRTrackerSetting(std::int64_t value, const char* name,
                               std::source_location where = std::source_location::current());
