/*
 * Passes events a responder does not handle to its next one, and keeps track of which responder
 * has the keyboard. Each default method makes the same call on `next()`, so an event climbs until
 * an override stops it or the chain ends, where it is dropped. The first responder is one shared
 * weak reference, changed through becomeFirstResponder and resignFirstResponder.
 */
#include "platform/uikit/UIResponder.hpp"

namespace {
std::weak_ptr<UIResponder>& firstResponder() {
    static std::weak_ptr<UIResponder> current;
    return current;
}
}  // namespace

UIResponder::~UIResponder() = default;

void UIResponder::touchesBegan(const UITouchSet& touches, UIEvent* event) {
    if (auto n = next()) n->touchesBegan(touches, event);
}
void UIResponder::touchesMoved(const UITouchSet& touches, UIEvent* event) {
    if (auto n = next()) n->touchesMoved(touches, event);
}
void UIResponder::touchesEnded(const UITouchSet& touches, UIEvent* event) {
    if (auto n = next()) n->touchesEnded(touches, event);
}
void UIResponder::touchesCancelled(const UITouchSet& touches, UIEvent* event) {
    if (auto n = next()) n->touchesCancelled(touches, event);
}
void UIResponder::scrollWheel(CGFloat dx, CGFloat dy) {
    if (auto n = next()) n->scrollWheel(dx, dy);
}
void UIResponder::insertText(const std::string& text) {
    if (auto n = next()) n->insertText(text);
}
void UIResponder::deleteBackward() {
    if (auto n = next()) n->deleteBackward();
}
bool UIResponder::pressKey(UIKey key, UIKeyModifiers modifiers) {
    // Ctrl+Backspace is left out here, so it climbs as a key and can end unused with false.
    if (key == UIKey::backspace && !modifiers.control) {
        deleteBackward();
        return true;
    }
    if (auto n = next()) return n->pressKey(key, modifiers);
    return false;
}

bool UIResponder::becomeFirstResponder() {
    if (!canBecomeFirstResponder()) return false;
    auto current = firstResponder().lock();
    if (current.get() == this) return true;
    // The old responder must agree before the reference moves; if it refuses, it stays first
    // responder and nothing changes.
    if (current && !current->resignFirstResponder()) return false;
    firstResponder() = weak_from_this();
    return true;
}

bool UIResponder::resignFirstResponder() {
    if (!canResignFirstResponder()) return false;
    // Resigning while another responder is first succeeds and leaves that one in place.
    if (firstResponder().lock().get() == this) firstResponder().reset();
    return true;
}

bool UIResponder::isFirstResponder() const { return firstResponder().lock().get() == this; }

std::shared_ptr<UIResponder> UIResponder::currentFirstResponder() { return firstResponder().lock(); }
