/*
 * Gives the file, JSON and bundle code one set of names for error domains, keys and codes, so
 * throwing code and the callers that compare codes agree on the numbers.
 */
#pragma once
// Codes of the platform's error domains that file, JSON and bundle code report.
#include <cstdint>
#include <string>

inline const std::string NSPOSIXErrorDomain = "NSPOSIXErrorDomain";
inline const std::string NSFilePathErrorKey = "NSFilePath";

// For calls that change the file system; reading a missing path gives NSFileReadNoSuchFileError
// instead.
inline constexpr std::int64_t NSFileNoSuchFileError = 4;
inline constexpr std::int64_t NSFileReadUnknownError = 256;
inline constexpr std::int64_t NSFileReadNoPermissionError = 257;
inline constexpr std::int64_t NSFileReadCorruptFileError = 259;
inline constexpr std::int64_t NSFileReadNoSuchFileError = 260;
inline constexpr std::int64_t NSFileReadTooLargeError = 263;
inline constexpr std::int64_t NSFileWriteUnknownError = 512;
inline constexpr std::int64_t NSFileWriteNoPermissionError = 513;
inline constexpr std::int64_t NSFileWriteFileExistsError = 516;
inline constexpr std::int64_t NSFileWriteOutOfSpaceError = 640;
inline constexpr std::int64_t NSPropertyListReadCorruptError = 3840;
inline constexpr std::int64_t NSPropertyListWriteInvalidError = 3851;
