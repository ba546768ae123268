#pragma once
// XML property lists (version 1.0) as JSON values: dict ↔ object, array ↔ array, string ↔ string,
// integer ↔ integer, real ↔ floating point (kept apart from integers), true/false ↔ Boolean, data
// ↔ binary (base 64 in the text). Dates are read as their text. Damaged text (bad XML, an
// unknown element, a plist element without a value, a dict whose keys and values do not pair, a
// number out of range, bad base 64) throws NSError (NSCocoaErrorDomain,
// NSPropertyListReadCorruptError) with the reason; nothing else is read from outside the text (no
// external entities).
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

struct PropertyListSerialization {
    static nlohmann::json propertyListWithData(std::string_view text);
    // The platform's layout: declaration, document type, one element per line, tab indents. A
    // value a property list cannot hold (null, a real that is not finite, an integer above 2^63 - 1)
    // throws NSError (NSCocoaErrorDomain, NSPropertyListWriteInvalidError).
    static std::string dataWithPropertyList(const nlohmann::json& value);
};
