#pragma once
// Notifications by name, posted synchronously on the posting thread. An observer given a sender
// hears only that sender's posts; one given no name hears every name.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSError.hpp"

struct NSNotification {
    std::string name;
    const void* object = nullptr;  // the sender, compared by identity
    NSUserInfo userInfo;
};

class NSNotificationObserver;
using NSNotificationToken = std::shared_ptr<NSNotificationObserver>;

class NSNotificationCenter {
public:
    using Block = std::function<void(const NSNotification&)>;

    static NSNotificationCenter& defaultCenter();

    NSNotificationToken addObserver(std::optional<std::string> name, const void* object, Block block);
    // Removes the observer; a block already running finishes, and it is not called again.
    void removeObserver(const NSNotificationToken& token);
    // Removes the observer's registrations for that name (and sender, when given).
    void removeObserver(const NSNotificationToken& token, const std::string& name, const void* object = nullptr);

    void post(const NSNotification& notification);
    void post(const std::string& name, const void* object = nullptr, NSUserInfo userInfo = {});

    // Registrations alive for that name (all names when empty); for tests and diagnostics.
    std::size_t observerCount(const std::optional<std::string>& name = std::nullopt) const;

private:
    mutable std::mutex mutex_;
    std::vector<NSNotificationToken> observers_;
};

class NSNotificationObserver {
public:
    NSNotificationObserver(std::optional<std::string> name, const void* object, NSNotificationCenter::Block block)
        : name(std::move(name)), object(object), block(std::move(block)) {}
    const std::optional<std::string> name;
    const void* const object;
    const NSNotificationCenter::Block block;
    bool removed = false;
};
