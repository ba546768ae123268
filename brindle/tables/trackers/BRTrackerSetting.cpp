/*
 * Narrows a signed setting to 32 unsigned bits, clamping and logging when it does not fit.
 */
#include "brindle/tables/trackers/BRTrackerSetting.hpp"

#include <string>

#include "brindle/internals/BRLog.hpp"

std::uint32_t BRTrackerSetting(std::int64_t value, const char* name, std::source_location where) {
    constexpr std::int64_t kMax = 0xFFFFFFFFll;
    // Both limits are accepted as they are, without a log line.
    if (value >= 0 && value <= kMax) return static_cast<std::uint32_t>(value);
    const std::int64_t clamped = value < 0 ? 0 : kMax;
    // The default argument makes where the caller's position, not this function's.
    BRLog(BRLogFirst(std::string(name) + " " + std::to_string(value) + " is outside 0…4294967295; using " +
                         std::to_string(clamped),
                     where));
    return static_cast<std::uint32_t>(clamped);
}
