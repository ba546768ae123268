#pragma once
// What a scene builder hands a view made "from an archive": the attributes an interface file
// would set before `awakeFromNib`. Scenes are code, so this is a typed bag of values by key.
// Keys the views read: "frame" (CGRect), "tag" (int), "hidden", "clipsToBounds",
// "userInteractionEnabled", "multipleTouchEnabled", "opaque" (bool), "alpha" (CGFloat),
// "backgroundColor" (UIColor).
#include <any>
#include <map>
#include <optional>
#include <string>

class NSCoder {
public:
    NSCoder() = default;
    template <class T>
    NSCoder& encode(const std::string& key, T value) {
        values_[key] = std::move(value);
        return *this;
    }
    bool containsValue(const std::string& key) const { return values_.count(key) != 0; }
    // None when absent or of another type.
    template <class T>
    std::optional<T> decode(const std::string& key) const {
        auto it = values_.find(key);
        if (it == values_.end()) return std::nullopt;
        if (auto* v = std::any_cast<T>(&it->second)) return *v;
        return std::nullopt;
    }

private:
    std::map<std::string, std::any> values_;
};
