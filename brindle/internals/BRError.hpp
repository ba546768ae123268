#pragma once
// The framework's own errors. They travel as `NSError`s in `BRErrorDomain` with the case's
// position as the code, so callers catch one error type everywhere.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/NSError.hpp"

enum class BRError : std::int64_t {
    BrindleNotRunning = 0,
    CouldNotOpenFile = 1,
    DeviceNotFound = 2,
    Unexplained = 3,
};

inline const std::string BRErrorDomain = "Brindle.BRError";

// The fixed description of each case; no failure reason or recovery suggestion.
inline std::string BRErrorDescription(BRError error) {
    switch (error) {
        case BRError::BrindleNotRunning: return "Brindle is not currently running";
        case BRError::CouldNotOpenFile: return "Can't open file";
        case BRError::DeviceNotFound: return "Could not find the requested device";
        case BRError::Unexplained: break;
    }
    return "Sorry, something went wrong that we cannot explain";
}

inline NSError asNSError(BRError error) {
    return NSError(BRErrorDomain, static_cast<std::int64_t>(error),
                   {{NSLocalizedDescriptionKey, BRErrorDescription(error)}});
}

[[noreturn]] inline void throwBRError(BRError error) { throw asNSError(error); }

// The case an error stands for, when it is one of the framework's.
inline std::optional<BRError> brError(const NSError& error) {
    if (error.domain() != BRErrorDomain || error.code() < 0 || error.code() > 3) return std::nullopt;
    return static_cast<BRError>(error.code());
}
