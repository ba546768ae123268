/*
 * Builds the error's texts from its domain, code and user info. The constructor renders
 * description() once into what_, so the noexcept what() only returns a stored pointer.
 */
#include "platform/foundation/NSError.hpp"

#include <sstream>

NSError::NSError(std::string domain, std::int64_t code, NSUserInfo userInfo)
    : domain_(std::move(domain)), code_(code), userInfo_(std::move(userInfo)) {
    what_ = description();
}

std::string NSError::localizedDescription() const {
    // Only a value stored as std::string counts; a const char* in the std::any is passed over.
    if (auto s = userInfoValue<std::string>(NSLocalizedDescriptionKey)) return *s;
    std::ostringstream out;
    out << "The operation couldn\u2019t be completed. (" << domain_ << " error " << code_ << ".)";
    return out.str();
}

std::optional<std::string> NSError::localizedFailureReason() const {
    if (auto s = userInfoValue<std::string>(NSLocalizedFailureReasonErrorKey)) return *s;
    return std::nullopt;
}

std::string NSError::description() const {
    std::ostringstream out;
    out << "Error Domain=" << domain_ << " Code=" << code_ << " \"" << localizedDescription() << "\"";
    bool first = true;
    for (const auto& [key, value] : userInfo_) {
        const std::string* text = std::any_cast<std::string>(&value);
        if (!text) continue;
        // The first text opens the brace, so without texts there is no UserInfo part. With "bad"
        // as description it reads UserInfo={NSLocalizedDescription=bad}.
        out << (first ? " UserInfo={" : ", ") << key << "=" << *text;
        first = false;
    }
    if (!first) out << "}";
    return out.str();
}
