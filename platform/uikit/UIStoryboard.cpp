/*
 * Builds view controllers from storyboard definitions kept in a process-wide map by name. A
 * program registers a definition, named() wraps it in a UIStoryboard, and that object finds scenes
 * and makes their controllers. Lookups through scene() and segue() answer null on a miss, while
 * named() and the instantiate methods raise.
 */
#include "platform/uikit/UIStoryboard.hpp"

#include <map>
#include <mutex>

#include "platform/foundation/NSException.hpp"
#include "platform/foundation/OSLog.hpp"

namespace {
std::map<std::string, std::shared_ptr<const UIStoryboardDefinition>>& registry() {
    // Allocated on first use and never deleted, so it stays usable while other static objects are
    // being destroyed.
    static auto* r = new std::map<std::string, std::shared_ptr<const UIStoryboardDefinition>>;
    return *r;
}

[[noreturn]] void fail(const std::string& reason) {
    os_log_with_type(OS_LOG_DEFAULT(), OSLogType::error, reason);
    NSException::raise(NSInvalidArgumentException, reason);
}
}  // namespace

void UIStoryboard::registerStoryboard(UIStoryboardDefinition definition) {
    // The key is copied out before the definition is moved from. Registering a name again replaces
    // the entry, but storyboards already made keep their old definition through the shared
    // pointer.
    auto name = definition.name;
    registry()[name] = std::make_shared<const UIStoryboardDefinition>(std::move(definition));
}

void UIStoryboard::unregisterStoryboard(const std::string& name) { registry().erase(name); }
bool UIStoryboard::isRegistered(const std::string& name) { return registry().count(name) != 0; }

std::shared_ptr<UIStoryboard> UIStoryboard::named(const std::string& name, const NSBundle*) {
    auto it = registry().find(name);
    if (it == registry().end()) fail("Could not find a storyboard named '" + name + "'");
    return std::make_shared<UIStoryboard>(it->second);
}

const UIStoryboardScene* UIStoryboard::scene(const std::string& identifier) const {
    // The first match wins, and the pointer is valid only as long as the shared definition lives.
    for (auto& s : def_->scenes)
        if (s.identifier == identifier) return &s;
    return nullptr;
}

const UIStoryboardSegueTemplate* UIStoryboard::segue(const std::string& sceneId, const std::string& identifier) const {
    auto* s = scene(sceneId);
    if (!s) return nullptr;
    for (auto& t : s->segues)
        if (t.identifier == identifier) return &t;
    return nullptr;
}

std::shared_ptr<UIViewController> UIStoryboard::instantiateInitialViewController() {
    if (!scene(def_->initialScene))
        fail("Storyboard '" + def_->name + "' has no initial view controller '" + def_->initialScene + "'");
    return instantiateViewController(def_->initialScene);
}

std::shared_ptr<UIViewController> UIStoryboard::instantiateViewController(const std::string& identifier) {
    auto* s = scene(identifier);
    if (!s) fail("Storyboard '" + def_->name + "' doesn't contain a view controller with identifier '" + identifier + "'");
    NSCoder coder;
    auto controller = s->makeController ? s->makeController(coder) : std::make_shared<UIViewController>(coder);
    // Comes before awakeFromNib so that code there can already reach the storyboard.
    // shared_from_this needs this object to be owned by a shared_ptr, as named() arranges.
    controller->setStoryboard(shared_from_this(), identifier);
    controller->awakeFromNib();
    return controller;
}
