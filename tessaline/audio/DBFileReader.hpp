#pragma once
// The sound database's table reader: rows end at carriage return + line feed only, fields split at
// every separator (tab for ".tsv", comma for ".csv", extensions compared exactly), no quoting or
// trimming; rows whose fields are all empty are dropped.
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/URL.hpp"

class DBFileReader {
public:
    DBFileReader() = delete;
    // Nothing when the file cannot be read, is not ASCII, or has another extension.
    static std::optional<std::vector<std::vector<std::string>>> read(const URL& url);
};
