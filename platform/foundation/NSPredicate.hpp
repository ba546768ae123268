#pragma once
// A filter over objects with text-valued keys, from a format string. The two forms understood are
// `key CONTAINS 'text'` (a case-sensitive substring) and `key == 'text'`; quotes may be single or
// double. Any other format raises NSInvalidArgumentException when the predicate is made.
#include <functional>
#include <optional>
#include <string>
#include <vector>

class NSPredicate {
public:
    // `arguments` stand for %@ in the format, in order.
    static NSPredicate predicateWithFormat(const std::string& format, const std::vector<std::string>& arguments = {});

    // `valueForKey` gives the object's text for a key, or none when it has no such key (no match).
    bool evaluateWithObject(const std::function<std::optional<std::string>(const std::string& key)>& valueForKey) const;
    const std::string& predicateFormat() const { return format_; }

private:
    enum class Op { Contains, Equals };
    std::string format_, key_, value_;
    Op op_ = Op::Equals;
};
