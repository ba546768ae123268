#pragma once
// The platform's error value, thrown as a C++ exception where an operation "throws".
#include <any>
#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <string>

inline const std::string NSLocalizedDescriptionKey = "NSLocalizedDescription";
inline const std::string NSLocalizedFailureReasonErrorKey = "NSLocalizedFailureReason";
inline const std::string NSUnderlyingErrorKey = "NSUnderlyingError";
inline const std::string NSOSStatusErrorDomain = "NSOSStatusErrorDomain";
inline const std::string NSURLErrorDomain = "NSURLErrorDomain";
inline const std::string NSCocoaErrorDomain = "NSCocoaErrorDomain";

// User-info values are texts, numbers or objects (an NSException under "exception", say).
using NSUserInfo = std::map<std::string, std::any>;

class NSError : public std::exception {
public:
    NSError(std::string domain, std::int64_t code, NSUserInfo userInfo = {});

    const std::string& domain() const { return domain_; }
    std::int64_t code() const { return code_; }
    const NSUserInfo& userInfo() const { return userInfo_; }
    bool hasUserInfo(const std::string& key) const { return userInfo_.count(key) != 0; }

    // The value under a key when it holds a T, else null.
    template <class T>
    const T* userInfoValue(const std::string& key) const {
        auto it = userInfo_.find(key);
        return it == userInfo_.end() ? nullptr : std::any_cast<T>(&it->second);
    }

    // The localized description from user info, else the platform's generic sentence
    // "The operation couldn’t be completed. (<domain> error <code>.)".
    std::string localizedDescription() const;
    std::optional<std::string> localizedFailureReason() const;
    // "Error Domain=<domain> Code=<code> \"<localized description>\"" plus the text user info.
    std::string description() const;
    const char* what() const noexcept override { return what_.c_str(); }

private:
    std::string domain_;
    std::int64_t code_;
    NSUserInfo userInfo_;
    std::string what_;
};
