#pragma once
// The responder chain: views, their controllers, the window and the application answer events,
// and what one does not handle goes to its `next()`.
// Decided here (desktop additions):
// - The mouse wheel reaches the view under the pointer as `scrollWheel(dx, dy)` in notches
//   (positive dy: the wheel turned away from the user; positive dx: to the right) and climbs the
//   chain until a responder handles it; the base class passes it on.
// - Typed text goes to the first responder as `insertText`, the editing keys as `pressKey` (whose
//   base turns a plain Backspace into `deleteBackward` and passes the rest on); with no first
//   responder they are dropped. There is one first responder per program.
// - Touches a responder does not handle go on to `next()` as well, as the platform's base does.
#include <memory>
#include <string>

#include "platform/coregraphics/CGGeometry.hpp"
#include "platform/uikit/UITouch.hpp"

class UIEvent;

// The keys of text editing and of panels, as the window system reports them.
enum class UIKey { backspace, left, right, home, end, a, c, x, v, enter, escape, up, down };
struct UIKeyModifiers {
    bool control = false;
    bool shift = false;
};

class UIResponder : public std::enable_shared_from_this<UIResponder> {
public:
    virtual ~UIResponder();

    virtual std::shared_ptr<UIResponder> next() const { return nullptr; }

    virtual void touchesBegan(const UITouchSet& touches, UIEvent* event);
    virtual void touchesMoved(const UITouchSet& touches, UIEvent* event);
    virtual void touchesEnded(const UITouchSet& touches, UIEvent* event);
    virtual void touchesCancelled(const UITouchSet& touches, UIEvent* event);

    virtual void scrollWheel(CGFloat dx, CGFloat dy);
    virtual void insertText(const std::string& text);
    virtual void deleteBackward();
    // True when the key was used.
    virtual bool pressKey(UIKey key, UIKeyModifiers modifiers);

    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool canResignFirstResponder() const { return true; }
    // False when this responder refuses, or the current one will not resign.
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    static std::shared_ptr<UIResponder> currentFirstResponder();
};
