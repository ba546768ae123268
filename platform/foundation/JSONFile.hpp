#pragma once
// JSON text and files with the platform's errors: damaged text (bad syntax, a number no double
// holds) throws NSError (NSCocoaErrorDomain, NSPropertyListReadCorruptError) with the parser's
// message as the reason; a file that cannot be read throws FileManager's error.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// Deeper than any document of ours: copying, printing and comparing a parsed value recurse once
// per level, so a value past this is refused before it is parsed.
inline constexpr std::size_t kMaximumJSONDepth = 100;
// Whether arrays and objects in the text nest deeper than `depth` (brackets inside strings do
// not count). Linear in the text, without recursion.
bool JSONNestsDeeperThan(std::string_view text, std::size_t depth);

// Text nested past kMaximumJSONDepth is damaged text too.
nlohmann::json parseJSON(std::string_view text);
nlohmann::json readJSONFile(const std::string& path);
// Compact unless `indent` >= 0; written atomically. Text that is not valid UTF-8 is written with
// replacement characters rather than failing the whole file.
void writeJSONFile(const std::string& path, const nlohmann::json& value, int indent = -1);
