/*
 * Parses a format from left to right into a key, an operator and a text, then tests objects
 * against them. The index `i` moves past each part, and whatever does not fit goes to refuse(),
 * which throws, so a returned predicate is always complete.
 */
#include "platform/foundation/NSPredicate.hpp"

#include <cctype>

#include "platform/foundation/NSException.hpp"

namespace {
void skipBlanks(const std::string& s, std::size_t& i) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
}
[[noreturn]] void refuse(const std::string& format) {
    NSException::raise(NSInvalidArgumentException, "Unable to parse the format string \"" + format + "\"");
}
}  // namespace

NSPredicate NSPredicate::predicateWithFormat(const std::string& format, const std::vector<std::string>& arguments) {
    NSPredicate p;
    p.format_ = format;
    std::size_t i = 0;
    skipBlanks(format, i);
    const std::size_t keyStart = i;
    while (i < format.size() && (std::isalnum(static_cast<unsigned char>(format[i])) || format[i] == '_' || format[i] == '.')) ++i;
    if (i == keyStart) refuse(format);
    p.key_ = format.substr(keyStart, i - keyStart);
    skipBlanks(format, i);
    // `i` never exceeds the length, so compare() is valid even at the end, where it simply finds
    // no match.
    if (format.compare(i, 2, "==") == 0) {
        p.op_ = Op::Equals;
        i += 2;
    } else if (format.compare(i, 8, "CONTAINS") == 0) {
        p.op_ = Op::Contains;
        i += 8;
    } else {
        refuse(format);
    }
    skipBlanks(format, i);
    if (format.compare(i, 2, "%@") == 0) {
        if (arguments.empty()) refuse(format);
        p.value_ = arguments.front();
        i += 2;
    } else {
        if (i >= format.size() || (format[i] != '\'' && format[i] != '"')) refuse(format);
        const char quote = format[i++];
        // The text runs to the next quote of the same kind. There is no escape, but the other kind
        // may appear inside.
        const std::size_t end = format.find(quote, i);
        if (end == std::string::npos) refuse(format);
        p.value_ = format.substr(i, end - i);
        i = end + 1;
    }
    skipBlanks(format, i);
    // Leftover text is refused, so "key == 'a' AND" does not pass as its first half.
    if (i != format.size()) refuse(format);
    return p;
}

bool NSPredicate::evaluateWithObject(
    const std::function<std::optional<std::string>(const std::string& key)>& valueForKey) const {
    const auto value = valueForKey ? valueForKey(key_) : std::nullopt;
    if (!value) return false;
    // An empty text is contained in every value the object has.
    return op_ == Op::Equals ? *value == value_ : value->find(value_) != std::string::npos;
}
