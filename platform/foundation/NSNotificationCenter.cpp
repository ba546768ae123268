/*
 * Keeps a mutex-guarded list of registrations and delivers posts on the caller's thread. A post
 * copies the matching tokens under the lock and runs their blocks outside it, so a block may
 * itself add, remove or post without deadlock. The shared `removed` flag links removal to posts
 * already under way.
 */
#include "platform/foundation/NSNotificationCenter.hpp"

#include <algorithm>

NSNotificationCenter& NSNotificationCenter::defaultCenter() {
    static NSNotificationCenter center;
    return center;
}

NSNotificationToken NSNotificationCenter::addObserver(std::optional<std::string> name, const void* object, Block block) {
    auto token = std::make_shared<NSNotificationObserver>(std::move(name), object, std::move(block));
    std::lock_guard lock(mutex_);
    observers_.push_back(token);
    return token;
}

void NSNotificationCenter::removeObserver(const NSNotificationToken& token) {
    if (!token) return;
    std::lock_guard lock(mutex_);
    // Erasing alone would not reach a post that already copied this token; the flag does.
    token->removed = true;
    std::erase(observers_, token);
}

void NSNotificationCenter::removeObserver(const NSNotificationToken& token, const std::string& name, const void* object) {
    if (!token) return;
    std::lock_guard lock(mutex_);
    // A registration without a name matches whatever name is given here.
    bool nameMatches = !token->name || *token->name == name;
    bool objectMatches = object == nullptr || token->object == object;
    if (nameMatches && objectMatches) {
        token->removed = true;
        std::erase(observers_, token);
    }
}

void NSNotificationCenter::post(const NSNotification& notification) {
    // Observers added during this post are not in the copy and hear only later ones.
    std::vector<NSNotificationToken> targets;
    {
        std::lock_guard lock(mutex_);
        for (const auto& o : observers_) {
            if (o->name && *o->name != notification.name) continue;
            if (o->object && o->object != notification.object) continue;
            targets.push_back(o);
        }
    }
    for (const auto& o : targets) {
        {
            std::lock_guard lock(mutex_);
            // Checked just before each call, since an earlier block may have removed this
            // observer.
            if (o->removed) continue;
        }
        o->block(notification);
    }
}

void NSNotificationCenter::post(const std::string& name, const void* object, NSUserInfo userInfo) {
    post(NSNotification{name, object, std::move(userInfo)});
}

std::size_t NSNotificationCenter::observerCount(const std::optional<std::string>& name) const {
    std::lock_guard lock(mutex_);
    if (!name) return observers_.size();
    // Observers registered for every name are left out of a count by name.
    return static_cast<std::size_t>(std::count_if(observers_.begin(), observers_.end(),
                                                  [&](const auto& o) { return o->name && *o->name == *name; }));
}
