#pragma once
// The platform's exception: what platform audio calls raise instead of returning an error.
// `BRTry` turns it into an `NSError`; any other C++ exception passes through untouched.
#include <exception>
#include <optional>
#include <string>

inline const std::string NSGenericException = "NSGenericException";
inline const std::string NSInvalidArgumentException = "NSInvalidArgumentException";
inline const std::string NSInternalInconsistencyException = "NSInternalInconsistencyException";
inline const std::string NSRangeException = "NSRangeException";

class NSException : public std::exception {
public:
    NSException(std::string name, std::optional<std::string> reason = std::nullopt);

    [[noreturn]] static void raise(std::string name, std::optional<std::string> reason = std::nullopt);

    const std::string& name() const { return name_; }
    const std::optional<std::string>& reason() const { return reason_; }
    // The reason when there is one, else the name.
    std::string description() const;
    const char* what() const noexcept override { return what_.c_str(); }

private:
    std::string name_;
    std::optional<std::string> reason_;
    std::string what_;
};
